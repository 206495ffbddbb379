// Downloads started from the keyboard alone, with the real downloader: the keys go
// through the program's own message loop, as a person's would, and the window keeps
// answering while the download runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/messages.h"
#include "form/message_loop.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

// Sends the window a message every 200 ms from a thread of its own and keeps the
// longest it took to answer. A window that stops answering for 10 s ends the test
// program: a hang fails at once instead of at the run's time limit.
class AnswerWatch {
public:
    explicit AnswerWatch(HWND window) : thread_([this, window] { Watch(window); }) {}
    ~AnswerWatch() {
        stop_ = true;
        thread_.join();
    }
    DWORD longestMs() const { return longest_; }

private:
    void Watch(HWND window) {
        DWORD silentSince = 0;
        while (!stop_) {
            DWORD start = GetTickCount();
            DWORD_PTR result = 0;
            bool answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
            DWORD took = GetTickCount() - start;
            if (took > longest_) longest_ = took;
            if (!answered && IsWindow(window) && !stop_) {
                if (!silentSince) silentSince = start;
                std::fprintf(stderr, "the main window has not answered for %lu ms: it hangs\n",
                             (unsigned long)(GetTickCount() - silentSince));
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
            Sleep(200);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<DWORD> longest_{0};
    std::thread thread_;
};

class KeyboardDownloadTest : public DownloadWindowTest {
protected:
    void SetUp() override {
        Remove(Target(L"keys-a.bin"));
        Open(
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[甲]\r\nType=T\r\nSoftUrl={SERVER}/gen/300000/a\r\n"
            L"File=keys-a.bin\r\n",
            2);
        SetForegroundWindow(Form().Handle());
        test::Pump(100);
    }
    std::wstring Focused() { return Form().NameOf(GetFocus()); }
    static void Press(WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
    }
    // Runs the program's own message loop, whose keys go through the window's
    // navigation, until the condition holds or the time is up.
    static bool RunUntil(const std::function<bool()>& condition, int timeoutMs) {
        DWORD end = GetTickCount() + timeoutMs;
        while (!condition()) {
            if (int(end - GetTickCount()) <= 0) return false;
            form::ProcessPendingEvents();
            Sleep(10);
        }
        return true;
    }
};

// "下载选中软件" pressed with Enter or with Space downloads the ticked row, and the
// window answers throughout: the press is handled before the download starts.
TEST_F(KeyboardDownloadTest, TheTickedRowsDownloadFromTheKeyboard) {
    for (WPARAM key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
        Remove(Target(L"keys-a.bin"));
        form::ListView list = Form().List(app::kItemListView);
        list.SetChecked(0, false);
        SetFocus(Form().Get(app::kCategoryTree));
        Press(VK_TAB);
        ASSERT_EQ(Focused(), app::kItemListView);
        Press(VK_DOWN);
        Press(VK_SPACE);
        ASSERT_TRUE(list.IsChecked(0));
        Press(VK_TAB);
        ASSERT_EQ(Focused(), app::kDownloadTickedButton);

        test::MessageBoxAnswerer ok(IDOK);
        AnswerWatch watch(Form().Handle());
        Press(key);
        ASSERT_TRUE(RunUntil([&] { return !ok.Texts().empty(); }, 60000));
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"")});
        EXPECT_TRUE(test::ReadFileBytes(Target(L"keys-a.bin")) == Generated(300000));
        EXPECT_FALSE(Exists(Target(L"keys-a.bin.part")));
        EXPECT_LT(watch.longestMs(), 1000u);
        EXPECT_EQ(Form().CurrentPage(app::kTabs), app::kListPage);
    }
}

}  // namespace
}  // namespace download
