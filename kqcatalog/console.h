// What kqcatalog says: results on standard output, reasons and progress on standard
// error. A console gets the text as it is; a pipe or a file gets UTF-8, whatever
// the system's code page.
#pragma once
#include <string>

namespace tool {

void Out(const std::wstring& line);  // one line to standard output
void Err(const std::wstring& line);  // one line to standard error

// The exit statuses of every command.
enum Status { kDone = 0, kProblems = 1, kUsage = 2 };

// "<section>: <key>: <problem>", one per line on standard output.
void Problem(const std::wstring& section, const std::wstring& key, const std::wstring& problem);

}  // namespace tool
