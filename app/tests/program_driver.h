// The program itself, started as a user starts it, on a catalog the test serves.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace test {

// The program's main window: visible, of that process, with the program's caption.
HWND FindMainWindow(DWORD processId);

// A process started by parent with that executable name; 0 when none.
DWORD ChildNamed(DWORD parent, const wchar_t* name);

// The program started from app, its window found. Its message boxes ("提示") are
// answered with answer, or left open when answer is 0. Ends the program if it is
// still running on destruction.
class ProgramOnCatalog {
public:
    ~ProgramOnCatalog();
    // From now on the catalog and "{SERVER}" are served over HTTPS, not HTTP.
    void OverHttps() { server_ = TlsServerUrl(); }
    // A catalog of one item.
    void Start(const std::wstring& app, const std::string& itemUrl, const std::string& file);
    // The catalog text ("{SERVER}" standing for the test server's address).
    void StartOnCatalog(const std::wstring& app, const std::string& catalog, int answer = IDOK);
    // Any catalog address.
    void StartOn(const std::wstring& app, const std::wstring& catalogAddress, int answer = IDOK);
    // Clicks the download button of the first row once the list shows rowCount rows.
    void ClickDownload(int rowCount = 1);
    HWND ListBox();  // the item list box; 0 while not shown

    HWND window() const { return window_; }
    HANDLE process() const { return pi_.hProcess; }
    DWORD id() const { return pi_.dwProcessId; }
    MessageBoxAnswerer& answerer() { return *answerer_; }

private:
    PROCESS_INFORMATION pi_ = {};
    HWND window_ = nullptr;
    std::unique_ptr<MessageBoxAnswerer> answerer_;
    std::wstring server_ = ServerUrl();
};

}  // namespace test
