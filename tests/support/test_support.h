// Small helpers shared by the test programs: where fixtures and the test server
// are, and scratch folders that clean up after themselves.
#pragma once
#include <string>

namespace test {

// Value of an environment variable, empty when unset.
std::wstring Env(const wchar_t* name);

// Full Windows path of a file below tests/fixtures.
std::wstring FixturePath(const std::wstring& relative);

// Base URL of the test server ("http://127.0.0.1:port"); empty when none runs.
std::wstring ServerUrl();
// The same server on its second port, which stands for a second server: a limit
// in all (cap=N) is counted apart for each port. "{SERVER2}" in a test's catalog.
std::wstring SecondServerUrl();
// A server of the same files 50 ms away: each of its answers waits that long first.
std::wstring FarServerUrl();
// The same server over HTTPS ("https://127.0.0.1:port"), its certificate issued by a CA
// that the test prefixes trust.
std::wstring TlsServerUrl();

// The bytes the test server generates for /gen/n: byte i is (i * 7 + 3) & 255.
std::string GeneratedBytes(size_t n);

// Whether the tests run on 64-bit Windows (as a 32-bit program under WOW64), asked
// of Windows itself; false in a 32-bit prefix.
bool OnWow64();

// Whole contents of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Downloads go to D:\ZEZurarozu, where the tests look: the user's setting says so and the
// machine's is removed (a start remembers it there itself). Left to choose, the program
// takes the drive with the most free space, and D: and Z: share the host's disk: other
// tests' work between the two measurements could send it, and every later start, to Z:.
bool PinDownloadDirectory();

// The product code of the test package, fixtures' installer.msi.
extern const wchar_t kTestPackageCode[];
// Removes the test package from the prefix where it is installed, waiting for Windows
// Installer; false when it could not be asked.
bool RemoveTestPackage();

// Forgets the mode and the "下载后运行软件" tick the program keeps for the user, so that
// config.ini decides again.
void ForgetUserChoices();

// A new empty folder below %TEMP%, removed with its contents on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

}  // namespace test
