// The program itself against slow servers: closing its window as a user does ends
// the process within 3 s in every state, with no downloader left behind.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "catalog/http_get.h"
#include "app/tests/program_driver.h"
#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace {

// Requests the test server has had under that tag.
int Requests(const std::wstring& tag) {
    int requests = 0;
    sscanf(catalog::HttpGet(test::ServerUrl() + L"/count/" + tag).c_str(), "%d", &requests);
    return requests;
}

BOOL CALLBACK FindTree(HWND w, LPARAM p) {
    wchar_t cls[32] = {};
    GetClassNameW(w, cls, 32);
    if (_wcsicmp(cls, WC_TREEVIEWW) != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(p) = w;
    return FALSE;
}

struct CloseCase {
    const char* state;
    std::wstring address;  // the catalog's address below the test server's, or empty:
    std::string catalog;   // the catalog served, "{SERVER}" standing for the test server
    int answer;            // the button pressed on the program's message boxes; 0: left open
    // Brings the program into the state; false when it did not get there.
    std::function<bool(test::ProgramOnCatalog&)> reach;
};

// A user's close (WM_CLOSE, as the close button of the window's frame or the taskbar
// sends it) in the state the case reaches.
void CloseIn(const CloseCase& c) {
    SCOPED_TRACE(c.state);
    test::ProgramOnCatalog program;
    if (c.address.empty())
        program.StartOnCatalog(test::Env(L"KQ_APP"), c.catalog, c.answer);
    else
        program.StartOn(test::Env(L"KQ_APP"), test::ServerUrl() + c.address, c.answer);
    ASSERT_TRUE(program.window());
    ASSERT_TRUE(c.reach(program));

    DWORD start = GetTickCount();
    PostMessageW(program.window(), WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(program.process(), 10000) == WAIT_OBJECT_0;
    double seconds = (GetTickCount() - start) / 1000.0;
    std::printf("%s: the program ended %.2f s after the close\n", c.state, seconds);
    testing::Test::RecordProperty(c.state, std::to_string(seconds));
    EXPECT_TRUE(ended);
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(test::WaitUntil([&] { return test::ChildNamed(program.id(), L"VuoAria2c.exe") == 0; }, 1000))
        << "a downloader outlived the program";
}

const char kOneItem[] = "[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[a]\r\nType=T\r\nSoftUrl={SERVER}";

// Under Wine without a window manager (Xvfb), hiding a window the window manager
// would manage waits 2 s for it to answer. The program's windows are left unmanaged
// while these tests run, so the figures are the program's own.
class CloseInEveryState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kWineX11, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key_, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
    }
    void TearDown() override {
        if (!key_) return;
        RegDeleteValueW(key_, L"Managed");
        RegCloseKey(key_);
    }
    static constexpr const wchar_t* kWineX11 = L"Software\\Wine\\AppDefaults\\KorvelQuillbox.exe\\X11 Driver";
    HKEY key_ = nullptr;
};

TEST_F(CloseInEveryState, EndsTheProgramWithin3Seconds) {
    auto served = [](const wchar_t* tag) {
        return [tag](test::ProgramOnCatalog&) {
            return test::WaitUntil([&] { return Requests(tag) > 0; }, 20000);
        };
    };
    auto listed = [](test::ProgramOnCatalog& program) {
        return test::WaitUntil(
            [&] { return program.ListBox() && SendMessageW(program.ListBox(), LB_GETCOUNT, 0, 0) == 1; },
            20000);
    };
    CloseCase cases[] = {
        {"the list shown, nothing pending", L"", std::string(kOneItem) + "/gen/10\r\nFile=close.bin\r\n",
         IDOK, listed},
        // The server counts a request once its delay is over: this one is not counted for 30 s.
        {"catalog load, waiting for the answer", L"/gen/10?delay=30000", "", IDOK,
         [](test::ProgramOnCatalog&) {
             Sleep(2000);
             return true;
         }},
        {"catalog load, the body trickling in", L"/gen/100000?trickle=1&tag=close-trickle", "", IDOK,
         served(L"close-trickle")},
        {"picture fetch after a tree click", L"",
         "[Config]\r\nstate=1\r\n[Type]\r\n1=快\r\n2=慢\r\n[a]\r\nType=快\r\nSoftUrl={SERVER}/gen/10\r\n"
         "[b]\r\nType=慢\r\nSoftUrl={SERVER}/gen/10\r\nICONUrl={SERVER}/gen/1000/"
         "b?trickle=1&tag=close-picture\r\n",
         IDOK,
         [&](test::ProgramOnCatalog& program) {
             HWND tree = nullptr;
             if (!listed(program)) return false;
             EnumChildWindows(program.window(), FindTree, reinterpret_cast<LPARAM>(&tree));
             if (!tree) return false;
             int row = (int)SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0);
             LPARAM second = MAKELPARAM(30, row + row / 2);
             PostMessageW(tree, WM_MOUSEMOVE, 0, second);
             PostMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, second);
             PostMessageW(tree, WM_LBUTTONUP, 0, second);
             return served(L"close-picture")(program);
         }},
        {"the startup password box open", L"", "[Config]\r\nstate=1\r\nPASS=abc\r\n[Type]\r\n1=T\r\n", IDOK,
         [](test::ProgramOnCatalog& program) {
             return test::WaitUntil(
                 [&] {
                     HWND box = test::FindDialog(L"", program.id());
                     return box && FindWindowExW(box, nullptr, L"Edit", nullptr);
                 },
                 20000);
         }},
        {"a download running", L"",
         std::string(kOneItem) + "/gen/30000000/slow?cap=200000\r\nFile=close.bin\r\n", IDYES,
         [](test::ProgramOnCatalog& program) {
             program.ClickDownload();
             return test::WaitUntil([&] { return test::ChildNamed(program.id(), L"VuoAria2c.exe") != 0; },
                                    20000);
         }},
        {"a message box open", L"", std::string(kOneItem) + "/gen/10/x?status=404\r\nFile=close.bin\r\n", 0,
         [](test::ProgramOnCatalog& program) {
             program.ClickDownload();
             return test::WaitUntil([&] { return test::FindDialog(L"提示", program.id()) != nullptr; },
                                    20000);
         }},
    };
    for (const CloseCase& c : cases) CloseIn(c);
    DeleteFileW(L"D:\\ZEZurarozu\\close.bin.part");
    DeleteFileW(L"D:\\ZEZurarozu\\close.bin.part.aria2");
    DeleteFileW(L"D:\\ZEZurarozu\\close.bin.part.origin");
    RemoveDirectoryW(L"D:\\ZEZurarozu");
}

}  // namespace
