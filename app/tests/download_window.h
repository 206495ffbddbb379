// The main window opened on a catalog of the test's own, driven as a user would
// drive it, for the download tests that run the real downloader.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/tests/catalog_window.h"

namespace download {

class DownloadWindowTest : public test::CatalogWindowTest {
protected:
    // As the catalog window opens, with the download directory settled in the test's D:.
    void Open(const std::wstring& catalog, int uiMode = 1);
    // Also removes the download directory, so the next test finds it as this one did.
    void TearDown() override;

    // Presses and releases the download button of the row of the item list box, and
    // handles what the click set going: returns when the download's flow has unwound.
    void ClickRowButton(int row);
    // Clicks a control of the form (a picture button or check box), and handles what
    // the click set going.
    void ClickControl(const wchar_t* name);
    // Opens the window as Open does and brings it to the front, with the keyboard, for
    // tests that give it real input.
    void OpenInFront(const std::wstring& catalog, int uiMode);
    // Runs the program's own message loop, whose keys go through the window's
    // navigation, until the condition holds or the time is up.
    static bool RunUntil(const std::function<bool()>& condition, int timeoutMs);

public:
    static std::wstring Server();
    // A catalog of the one category T with these items; an item of that category.
    static std::wstring Catalog(const std::wstring& items);
    static std::wstring Item(const std::wstring& title, const std::wstring& url, const std::wstring& file,
                             const std::wstring& more = L"");
    // What the test server counted under a tag (?tag=): requests, body bytes sent, and
    // whether the tag's faults have ended (struck once, or healed).
    struct Counted {
        long long requests = -1, bytes = 0;
        bool healed = false;
    };
    static Counted CountedUnder(const std::wstring& tag);
    static std::wstring Sha256Of(const std::string& bytes);
    static std::wstring DownloadDirectory() { return L"D:\\ZEZurarozu"; }
    static std::wstring Target(const std::wstring& file) { return DownloadDirectory() + L"\\" + file; }
    static std::string Generated(size_t n) { return test::GeneratedBytes(n); }
    static bool Exists(const std::wstring& path);
    static void Remove(const std::wstring& path);
};

}  // namespace download
