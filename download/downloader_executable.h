// The downloader executable in the work directory is run only when it holds
// exactly the program's own copy.
#pragma once
#include <string>

#include "sys/win_handle.h"

namespace download {

// Checks the file at path against bytes and writes bytes there when it differs.
// Answers an open handle that lets nobody change, rename or delete the file until
// it is closed (keep it open until the process has started); empty when the file
// still differs or cannot be read, and when bytes is empty.
sys::FileHandle LockDownloaderExecutable(const std::wstring& path, const std::string& bytes);

}  // namespace download
