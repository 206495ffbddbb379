// Hands a file fetched from the Internet to Windows' attachment services, as a
// browser does with its downloads: Windows records where it came from (the mark
// that SmartScreen and the "unknown publisher" warning rely on) and lets the
// installed antivirus scan it.
#pragma once
#include <string>

namespace sys {

enum class AttachmentVerdict {
    Saved,        // marked and scanned: it may be used
    Blocked,      // the scan or the policy refused it (the file may be gone)
    Unavailable,  // no attachment services here (Windows XP, Wine): nothing was done
};

AttachmentVerdict SaveAsDownloaded(const std::wstring& localPath, const std::wstring& sourceAddress);

}  // namespace sys
