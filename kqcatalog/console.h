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

// A command line the command cannot take: what in it is wrong (an unknown option, an
// option without its value, a second file), then the help, on standard error. kUsage.
int Unusable(const wchar_t* help, const std::wstring& why);
// The argument at i is an option the command does not know, or one more file.
int UnknownArgument(const wchar_t* help, const std::wstring& argument);

}  // namespace tool
