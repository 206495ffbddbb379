// A mistake in the program itself (never bad input): said on the error stream and
// to a debugger, then the process ends at once, so a test sees it fail.
#pragma once

namespace sys {

[[noreturn]] void ProgrammingError(const char* what);

}  // namespace sys
