// What Windows this is, as far as the choice of download address needs to know,
// and the restoring of file-system redirection when the program ends.
#pragma once
#include <string>
#include <vector>

#include "sys/windows_version.h"

namespace sys {

// The file version of the cmd.exe of the Windows on that drive ("C:\\"); empty when
// it cannot be read.
std::wstring CommandInterpreterVersion(const std::wstring& driveRoot);

// The system has a SysWOW64 directory: 64-bit Windows.
bool IsWow64System();

// The cmd.exe of the Windows on that drive ("C:\") is Windows 7 or later; false
// when its version cannot be read.
bool IsNt61OrLater(const std::wstring& driveRoot);

// "C:\" for the drive of the Windows directory; empty when unknown.
std::wstring SystemDriveRoot();

// A file's version resource, read once; empty when the file has none or cannot be read.
class FileVersionResource {
public:
    explicit FileVersionResource(const std::wstring& path);
    // A text of its first translation ("FileVersion", "ProductVersion"); empty when none.
    std::wstring Text(const wchar_t* name) const;
    // The fixed product version as "a.b.c.d"; empty when none or all zero.
    std::wstring ProductNumbers() const;

private:
    std::vector<unsigned char> info_;
};

// The FileVersion string of the file's first version translation; empty when unreadable.
std::wstring ReadFileVersionText(const std::wstring& path);

// "\StringFileInfo\040904B0\FileVersion" for language 0x0409 and code page 0x04B0.
std::wstring FileVersionSubBlock(unsigned language, unsigned codePage, const wchar_t* name = L"FileVersion");

// CurrentVersion is "6.1" and CurrentBuild "7600" in the registry.
bool IsWindows7Build7600();

// Turns file-system redirection back on as the process ends (skipped on Windows 7
// build 7600).
void RestoreRedirectionAtExit();

}  // namespace sys
