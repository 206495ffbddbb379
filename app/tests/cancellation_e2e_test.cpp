// Quitting while the downloader runs.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/downloader_process.h"
#include "download/messages.h"
#include "form/message_box.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

using CancellationTest = DownloadWindowTest;

TEST_F(CancellationTest, WithoutADownloadTheWindowClosesAtOnce) {
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[a]\r\nType=T\r\nSoftUrl={SERVER}/gen/"
        L"10\r\nFile=a.bin\r\n");
    test::MessageBoxAnswerer none(IDOK);
    ClickControl(app::kCloseButton);
    EXPECT_FALSE(IsWindow(Form().Handle()));
    test::Pump(200);
    EXPECT_TRUE(none.Texts().empty());
}

// What the user does while the download runs, step by step, from a timer that
// fires inside the download's wait.
struct Script {
    test::MessageBoxAnswerer* answerer = nullptr;
    int stage = 0;
    bool busy = false;
    std::wstring percentShown, doneShown;
    int barWidth = 0;
    HANDLE downloader = nullptr;  // a copy of the handle, to see it end
    bool stayedOpenAfterNo = false;
};
Script script;

void ClickCloseButton() {
    test::Click(app::State().mainForm.Get(app::kCloseButton), 5, 5);
}

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    Script& s = script;
    form::Form& f = app::State().mainForm;
    if (s.busy || !DownloaderRunning()) return;
    s.busy = true;
    if (s.stage == 0 && f.GetText(app::kPercentLabel) != L"0%" &&
        f.GetText(app::kDoneLabel) != L"正在获取...") {
        s.percentShown = f.GetText(app::kPercentLabel);
        s.doneShown = f.GetText(app::kDoneLabel);
        s.answerer->SetButton(IDNO);
        ClickCloseButton();                        // the close button: No
        SendMessageW(f.Handle(), WM_CLOSE, 0, 0);  // the taskbar's close: No
        s.stayedOpenAfterNo = IsWindow(f.Handle()) && DownloaderRunning();
        s.answerer->SetButton(IDOK);
        s.stage = 1;
    } else if (s.stage == 1 && f.GetText(app::kDoneLabel) != s.doneShown) {  // the progress goes on
        RECT bar = f.Bounds(app::kBar);
        s.barWidth = bar.right - bar.left;
        DuplicateHandle(GetCurrentProcess(), RunningDownloader(), GetCurrentProcess(), &s.downloader, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
        s.answerer->SetButton(IDYES);
        ClickCloseButton();  // Yes: abandon and quit
        s.answerer->SetButton(IDOK);
        s.stage = 2;
    }
    s.busy = false;
}

TEST_F(CancellationTest, NoKeepsTheDownloadGoingYesEndsItAndClosesTheWindow) {
    std::wstring target = Target(L"slow.bin");
    Remove(target);
    // 3 MB at 150 KB/s: twenty seconds, far longer than the script takes.
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n"
        L"[慢]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000000/slow?cap=150000\r\nFile=slow.bin\r\n");
    // Another downloader of the same name, not started by the window: it must survive.
    std::wstring other = scratch_ / L"Vuoaria2c.exe";
    ASSERT_TRUE(test::WriteFileBytes(other, form::ResourceBytes(IDR_DOWNLOADER)));
    std::wstring line = L"\"" + other + L"\" --dir=\"" + scratch_.path() + L"\" -oother.bin " + Server() +
                        L"/gen/3000000/other?rate=150000";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(other.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &si, &pi));
    CloseHandle(pi.hThread);

    test::MessageBoxAnswerer answerer(IDOK);
    script = Script();
    script.answerer = &answerer;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Step);
    ClickRowButton(0);  // returns when the flow has unwound
    KillTimer(nullptr, timer);

    ASSERT_EQ(script.stage, 2) << "the download ended before the script";
    EXPECT_TRUE(script.stayedOpenAfterNo);
    EXPECT_NE(script.percentShown, L"0%");
    EXPECT_GT(script.barWidth, 0);
    // The two questions after No, the one after Yes, and nothing once the window was gone.
    EXPECT_EQ(answerer.Texts(),
              (std::vector<std::wstring>{kCloseButtonQuestion, kSystemCloseQuestion, kCloseButtonQuestion}));
    EXPECT_FALSE(IsWindow(Form().Handle()));
    ASSERT_TRUE(script.downloader);
    EXPECT_EQ(WaitForSingleObject(script.downloader, 0), WAIT_OBJECT_0);
    CloseHandle(script.downloader);
    EXPECT_FALSE(DownloaderRunning());
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), DWORD(WAIT_TIMEOUT));  // the other one runs on
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    Remove(target);
}

// The first real click on the close button during a download, from a timer that
// fires inside the download's wait; a thread of its own sees when the question shows.
struct FirstClick {
    test::MessageBoxAnswerer* answerer = nullptr;
    int stage = 0;
    bool busy = false;
    std::atomic<DWORD> clickedAt{0};
    std::atomic<DWORD> askedAt{0};
};
FirstClick firstClick;

void CALLBACK ClickCloseOnce(HWND, UINT, UINT_PTR, DWORD) {
    FirstClick& s = firstClick;
    form::Form& f = app::State().mainForm;
    if (s.busy || !IsWindow(f.Handle())) return;
    s.busy = true;
    if (s.stage == 0 && DownloaderRunning()) {
        s.clickedAt = GetTickCount();
        test::RealClick(f.Get(app::kCloseButton), 9, 9);
        s.stage = 1;
    } else if (s.stage == 1 && (!s.answerer->Texts().empty() || GetTickCount() - s.clickedAt > 5000)) {
        s.answerer->SetButton(IDYES);  // asked (and answered No), or the click was lost: quit
        ClickCloseButton();
        s.stage = 2;
    }
    s.busy = false;
}

TEST_F(CancellationTest, TheCloseButtonAnswersTheFirstRealClickDuringADownload) {
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n"
        L"[慢]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000000/first?cap=150000\r\nFile=first.bin\r\n");
    HWND window = Form().Handle();
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // nothing else takes the clicks
    SetForegroundWindow(window);
    test::Pump(100);
    const controls::ItemListBox& box = app::State().itemListBox;
    ASSERT_TRUE(box.RowAt(0) && box.RowAt(0)->buttonRect.width > 0);
    const controls::RowRect& button = box.RowAt(0)->buttonRect;

    {
        // The first message box of a process loads its font, which under a busy Wine
        // can take longer than the answer itself: done here, before the measured one.
        test::MessageBoxAnswerer warmUp(IDOK);
        form::ShowMessage(L"预热", MB_OK);
    }
    test::MessageBoxAnswerer answerer(IDNO);
    firstClick.answerer = &answerer;
    std::atomic<bool> done{false};
    std::thread watch([&] {
        // A box the answerer saw (and closed) between two looks counts too, seen late.
        for (; !done && !firstClick.askedAt; Sleep(5))
            if (firstClick.clickedAt && (test::FindDialog(L"提示") || !answerer.Texts().empty()))
                firstClick.askedAt = GetTickCount();
    });
    UINT_PTR timer = SetTimer(nullptr, 0, 50, ClickCloseOnce);
    test::RealClick(box.GetListWindow(), button.x + 50, button.y + 15);
    EXPECT_TRUE(test::WaitUntil([] { return firstClick.stage == 2 && !DownloaderRunning(); }, 60000));
    KillTimer(nullptr, timer);
    done = true;
    watch.join();

    ASSERT_NE(firstClick.askedAt.load(), 0u) << "the first click on the close button was lost";
    // Answered at once: milliseconds on a quiet machine; a lost click would be given up
    // only after 5 s.
    EXPECT_LT(firstClick.askedAt - firstClick.clickedAt, 2500u);
    ASSERT_FALSE(answerer.Texts().empty());
    EXPECT_EQ(answerer.Texts()[0], kCloseButtonQuestion);
    EXPECT_FALSE(IsWindow(window));
    Remove(Target(L"first.bin"));
}

}  // namespace
}  // namespace download
