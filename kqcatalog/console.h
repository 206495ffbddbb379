// What kqcatalog says: results on standard output, reasons and progress on standard
// error. A console gets the text as it is; a pipe or a file gets UTF-8, whatever
// the system's code page.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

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

// An option a command takes: a switch sets `flag`; an option with a value stores the
// argument after it in `value`.
struct Option {
    const wchar_t* name;
    bool* flag = nullptr;
    std::wstring* value = nullptr;
};

// Reads a command's arguments by its options; the one argument that is no option is
// `operand` (the catalog file or address). Answers the status to end with when the
// command should go no further (--help said, or a command line it cannot take).
std::optional<int> ReadOptions(const std::vector<std::wstring>& args, std::initializer_list<Option> options,
                               const wchar_t* help, std::wstring& operand);

}  // namespace tool
