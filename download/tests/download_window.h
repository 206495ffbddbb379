// The main window opened on a catalog of the test's own, driven as a user would
// drive it, for the download tests that run the real downloader.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "form/form.h"
#include "tests/support/test_support.h"

namespace download {

class DownloadWindowTest : public testing::Test {
protected:
    // catalog: the catalog as text, "{SERVER}" standing for the test server.
    void Open(const std::wstring& catalog, int uiMode = 1);
    void TearDown() override;

    form::Form& Form();
    // Presses and releases the download button of the row of the item list box.
    void ClickRowButton(int row);
    // Clicks a control of the form (a picture button or check box).
    void ClickControl(const wchar_t* name);

    static std::wstring Server();
    static std::wstring DownloadDirectory() { return L"D:\\ZEZurarozu"; }
    static std::wstring Target(const std::wstring& file) { return DownloadDirectory() + L"\\" + file; }
    // The server's /gen/n body.
    static std::string Generated(size_t n);
    static bool Exists(const std::wstring& path);
    static void Remove(const std::wstring& path);

    test::ScratchDir scratch_;
};

}  // namespace download
