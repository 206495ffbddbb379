/*
 * Test helpers for downloads that run against a local test server: they build catalog text, read
 * the server's per-tag counters, and delete the download directory and leftover files. Open defers
 * to the catalog window base, then creates the download directory. ClickRowButton and ClickControl
 * send real input and then drain pending events, so a download started by the click has finished
 * when they return. RunUntil polls a condition while pumping the program's message loop.
 */
#include "app/tests/download_window.h"

#include <shellapi.h>

#include <cstdio>

#include "app/app_state.h"
#include "catalog/http_get.h"
#include "sys/digest.h"
#include "form/message_loop.h"
#include "tests/support/gui_driver.h"

namespace download {

std::wstring DownloadWindowTest::Server() {
    return test::ServerUrl();
}

std::wstring DownloadWindowTest::Catalog(const std::wstring& items) {
    // Declares the single category T; the items are appended as raw text after it.
    return L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n" + items;
}

std::wstring DownloadWindowTest::Item(const std::wstring& title, const std::wstring& url,
                                      const std::wstring& file, const std::wstring& more) {
    // The text in `more` is appended unchanged, so it must end with its own line break.
    return L"[" + title + L"]\r\nType=T\r\nSoftUrl=" + url + L"\r\nFile=" + file + L"\r\n" + more;
}

DownloadWindowTest::Counted DownloadWindowTest::CountedUnder(const std::wstring& tag) {
    Counted c;
    // The server returns four numbers; the third is read and thrown away. If the reply does not
    // parse, requests keeps its default of -1.
    long long start = 0, healed = 0;
    sscanf(catalog::HttpGet(Server() + L"/count/" + tag).c_str(), "%lld %lld %lld %lld", &c.requests,
           &c.bytes, &start, &healed);
    c.healed = healed != 0;
    return c;
}

std::wstring DownloadWindowTest::Sha256Of(const std::string& bytes) {
    sys::Sha256 h;
    h.Add(bytes.data(), bytes.size());
    std::string hex = sys::HexOf(h.Finish());
    // The hex digits are ASCII, so widening each byte gives the same text.
    return std::wstring(hex.begin(), hex.end());
}

void DownloadWindowTest::Open(const std::wstring& catalog, int uiMode) {
    test::CatalogWindowTest::Open(catalog, uiMode);
    ASSERT_EQ(app::State().downloadDirectory, DownloadDirectory());
    CreateDirectoryW(DownloadDirectory().c_str(), nullptr);  // for the files a test puts there first
}

void DownloadWindowTest::TearDown() {
    test::CatalogWindowTest::TearDown();
    // The automatic download directory comes into being only when a download needs
    // it; the next test program finds it as this one found it.
    std::wstring from = DownloadDirectory() + L'\0';
    // pFrom must end in two nulls: the explicit L'\0' adds one and c_str() adds the other.
    // FO_DELETE removes the folder together with its contents, and FOF_NO_UI suppresses all
    // prompts.
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

void DownloadWindowTest::ClickRowButton(int row) {
    controls::ItemListBox& box = app::State().itemListBox;
    HWND list = box.GetListWindow();
    // Scrolling the row to the top and repainting at once makes the paint fill in buttonRect,
    // which the check below relies on.
    SendMessageW(list, LB_SETTOPINDEX, row, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const controls::ItemRow* r = box.RowAt(row);
    ASSERT_TRUE(r);
    ASSERT_GT(r->buttonRect.width, 0) << "row not drawn";
    RECT item = {};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    // buttonRect is relative to the item. For example, item.top 40 with y 8 and height 20 gives y
    // = 58.
    int x = item.left + r->buttonRect.x + r->buttonRect.width / 2;
    int y = item.top + r->buttonRect.y + r->buttonRect.height / 2;
    test::MouseMove(list, x, y);
    test::Click(list, x, y);
    form::ProcessPendingEvents();  // the download starts after the click, and runs to its end here
}

void DownloadWindowTest::ClickControl(const wchar_t* name) {
    HWND w = Form().Get(name);
    ASSERT_TRUE(w);
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, L"Button") == 0)
        SendMessageW(w, BM_CLICK, 0, 0);  // a check box toggles and reports as on a click
    else
        test::Click(w, 5, 5);
    form::ProcessPendingEvents();  // a download the click started runs to its end here
}

void DownloadWindowTest::OpenInFront(const std::wstring& catalog, int uiMode) {
    Open(catalog, uiMode);
    SetForegroundWindow(Form().Handle());
    test::Pump(100);
}

bool DownloadWindowTest::RunUntil(const std::function<bool()>& condition, int timeoutMs) {
    DWORD end = GetTickCount() + timeoutMs;
    while (!condition()) {
        // Subtracting as DWORD and then casting to int keeps the timeout correct across a
        // GetTickCount wraparound.
        if (int(end - GetTickCount()) <= 0) return false;
        form::ProcessPendingEvents();
        Sleep(10);
    }
    return true;
}

bool DownloadWindowTest::Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void DownloadWindowTest::Remove(const std::wstring& path) {
    // Also deletes the downloader's side files. Deleting a file that does not exist simply fails.
    for (const wchar_t* suffix :
         {L"", L".aria2", L".part", L".part.aria2", L".part.origin", L".part.aria2__temp"})
        DeleteFileW((path + suffix).c_str());
}

}  // namespace download
