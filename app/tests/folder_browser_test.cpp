// The shell's folder browser as the main window shows it for "设置下载目录".
#include "app/folder_browser.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "download/target_directory.h"
#include "sys/text.h"
#include "tests/support/gui_driver.h"

namespace {

// The folder browser of this program showing the prompt; 0 while none.
HWND BrowserShowing(const std::wstring& prompt) {
    return test::FindTopWindow(GetCurrentProcessId(),
                               [&](HWND w) { return test::FindChildByText(w, prompt) != nullptr; });
}

// Finds the folder browser showing the prompt and cancels it.
void CancelBrowserShowing(std::wstring prompt, std::atomic<bool>* seen) {
    for (int i = 0; i < 200 && !*seen; ++i) {
        Sleep(50);
        if (HWND browser = BrowserShowing(prompt)) {
            *seen = true;
            PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
}

TEST(BrowseForFolder, ShowsThePromptAndCancellingGivesNothing) {
    std::atomic<bool> seen{false};
    std::thread canceller(CancelBrowserShowing, L"请选择保存目录:", &seen);
    download::FolderChoice chosen = app::BrowseForFolder(nullptr, L"请选择保存目录:", L"");
    canceller.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(chosen.path, L"");
    EXPECT_EQ(chosen.name, L"");
}

// Finds the folder browser showing the prompt, selects the special folder csidl
// there (-1: leaves the selection as it opened) and confirms it.
void ConfirmBrowserShowing(std::wstring prompt, int csidl, std::atomic<bool>* seen) {
    for (int i = 0; i < 200 && !*seen; ++i) {
        Sleep(50);
        HWND browser = BrowserShowing(prompt);
        if (!browser) continue;
        *seen = true;
        Sleep(1500);  // the browser fills its tree down to the folder it opens at, later when busy
        PIDLIST_ABSOLUTE special = nullptr;
        if (csidl >= 0 && SUCCEEDED(SHGetSpecialFolderLocation(nullptr, csidl, &special))) {
            SendMessageW(browser, BFFM_SETSELECTIONW, FALSE, (LPARAM)special);
            CoTaskMemFree(special);
        }
        PostMessageW(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
}

// The browser starts where the download directory is now, and a place that is no
// folder on a disk comes back by its name alone.
TEST(BrowseForFolder, OpensAtTheCurrentFolderAndNamesAVirtualChoice) {
    CoInitialize(nullptr);
    // On the test's own drive: a short way down the browser's tree from "My Computer".
    std::wstring parent = L"D:\\browse-" + std::to_wstring(GetCurrentProcessId());
    std::wstring current = parent + L"\\当前目录";
    CreateDirectoryW(parent.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(current.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    std::atomic<bool> seen{false};
    std::thread confirmer(ConfirmBrowserShowing, L"请选择保存目录:", -1, &seen);
    download::FolderChoice chosen = app::BrowseForFolder(nullptr, L"请选择保存目录:", current);
    confirmer.join();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(sys::EqualsNoCase(chosen.path, current)) << chosen.path;

    struct Place {
        int csidl;
        const wchar_t* name;  // as Explorer names it in Chinese
    } places[] = {{CSIDL_BITBUCKET, L"回收站"}, {CSIDL_DRIVES, L"我的电脑"}};
    for (const Place& place : places) {
        seen = false;
        std::thread picker(ConfirmBrowserShowing, L"请选择保存目录:", place.csidl, &seen);
        chosen = app::BrowseForFolder(nullptr, L"请选择保存目录:", current);
        picker.join();
        ASSERT_TRUE(seen);
        EXPECT_EQ(chosen.path, L"") << place.csidl;
        EXPECT_EQ(chosen.name, place.name) << place.csidl;
    }
    EXPECT_EQ(download::VirtualFolderMessage(L"回收站"),
              L"“回收站”不是磁盘上的文件夹，下载的文件无法保存在那里。\r\n请选择磁盘上的一个文件夹。");
    RemoveDirectoryW(current.c_str());
    RemoveDirectoryW(parent.c_str());
    CoUninitialize();
}

}  // namespace
