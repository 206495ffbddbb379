// Command lines by the Windows rules (as CommandLineToArgvW and the C run time read
// them), free of Windows headers: arguments quoted so each comes back as it was,
// and a command line split back into its arguments.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// Always in double quotes, with quotes and the backslashes before them escaped.
std::wstring QuoteArgument(std::wstring_view argument);

// The quoted arguments joined by blanks; empty when an argument holds a NUL, which
// would cut the command short.
std::wstring JoinArguments(const std::vector<std::wstring>& arguments);

// The arguments of a command line, the program's own name first.
std::vector<std::wstring> SplitArguments(std::wstring_view line);

}  // namespace sys
