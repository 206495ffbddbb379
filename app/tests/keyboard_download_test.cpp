// Downloads started from the keyboard alone, with the real downloader: the keys go
// through the program's own message loop, as a person's would, and the window keeps
// answering while the download runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/messages.h"
#include "form/message_loop.h"
#include "sys/gbk.h"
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

// The window on a catalog, in front with the keyboard, driven by keys alone.
class KeysTest : public DownloadWindowTest {
protected:
    std::wstring Focused() { return Form().NameOf(GetFocus()); }
    static void Press(WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
    }
};

class KeyboardDownloadTest : public KeysTest {
protected:
    void SetUp() override {
        Remove(Target(L"keys-a.bin"));
        OpenInFront(Catalog(Item(L"甲", L"{SERVER}/gen/300000/a", L"keys-a.bin")), 2);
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
        Press(VK_TAB);  // "全选" and "全选可更新" first, as they are read
        Press(VK_TAB);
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

// Answers the program's message boxes with the Enter key, as a person at the keyboard
// would, from a thread of its own; notes each box's text and the button Enter pressed
// (the one with the keyboard, the box's default).
class EnterAnswerer {
public:
    explicit EnterAnswerer(DWORD uiThread) : thread_([this, uiThread] { Run(uiThread); }) {}
    ~EnterAnswerer() {
        stop_ = true;
        thread_.join();
    }
    struct Box {
        std::wstring text;
        int pressed;
    };
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

private:
    void Run(DWORD uiThread) {
        while (!stop_) {
            Sleep(20);
            HWND box = test::FindDialog(L"提示");
            GUITHREADINFO gui = {sizeof gui};
            if (!box || !GetGUIThreadInfo(uiThread, &gui) || !gui.hwndFocus || !IsChild(box, gui.hwndFocus))
                continue;
            wchar_t text[512] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 512);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                boxes_.push_back({text, GetDlgCtrlID(gui.hwndFocus)});
            }
            PostMessageW(gui.hwndFocus, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(gui.hwndFocus, WM_KEYUP, VK_RETURN, 0xC0000001);
            for (int i = 0; i < 200 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
        }
    }
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Box> boxes_;
    std::thread thread_;
};

// Steps taken while a download runs: the flow waits for the downloader handling the
// window's messages, and a timer's ticks among them take the steps, one at a time,
// each once it is ready (a step that is not done is taken again on the next tick).
struct Step {
    std::function<bool()> ready;
    std::function<bool()> take;  // true: done
};
std::vector<Step>* steps = nullptr;
size_t nextStep = 0;

void CALLBACK TakeStep(HWND, UINT, UINT_PTR, DWORD) {
    static bool taking = false;  // a step's own message handling may tick again
    if (taking || !steps || nextStep >= steps->size() || !(*steps)[nextStep].ready()) return;
    taking = true;
    if ((*steps)[nextStep].take()) ++nextStep;
    taking = false;
}

class KeyboardJourneyTest : public KeysTest {
protected:
    void SetUp() override {
        Remove(Target(L"journey.bin"));
        // Slow enough to be asked about quitting while it runs.
        OpenInFront(Catalog(Item(L"甲", L"{SERVER}/gen/10", L"other.bin") +
                            Item(L"乙", L"{SERVER}/gen/400000?rate=100000", L"journey.bin")),
                    1);
    }
    // Pixels of the control with the keyboard that show it has it: the control drawn
    // as it is, against drawn with the keyboard nowhere.
    int FocusMarkPixels() {
        HWND focus = GetFocus();
        if (!focus || !IsChild(Form().Handle(), focus) || !IsWindowVisible(focus)) return 0;
        auto drawn = [&] {
            RedrawWindow(focus, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            return test::CaptureClient(focus);
        };
        test::Capture marked = drawn();
        SetFocus(nullptr);
        test::Capture unmarked = drawn();
        SetFocus(focus);
        drawn();
        int differ = 0;
        for (size_t i = 0; i < marked.pixels.size() && i < unmarked.pixels.size(); ++i)
            differ += marked.pixels[i] != unmarked.pixels[i];
        return differ;
    }
};

// From the start to a finished download and back, with the keys alone: the keyboard
// starts on the categories, goes to the list, downloads the second row, goes round to
// the close button meanwhile and is asked whether to quit (Enter keeps the download),
// and comes back to the row. Wherever it is, a focus mark shows it.
TEST_F(KeyboardJourneyTest, FromStartToAFinishedDownloadAndBack) {
    EnterAnswerer enter(GetCurrentThreadId());
    EXPECT_EQ(Focused(), app::kCategoryTree);
    EXPECT_GT(FocusMarkPixels(), 20) << "on the categories";
    Press(VK_TAB);
    ASSERT_EQ(Focused(), app::kItemListBox);
    HWND list = Form().Get(app::kItemListBox);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 0);
    EXPECT_GT(FocusMarkPixels(), 200) << "on the first row";
    Press(VK_DOWN);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 1);
    EXPECT_GT(FocusMarkPixels(), 200) << "on the second row";

    auto always = [] { return true; };
    std::vector<Step> journey = {
        {[&] { return Form().CurrentPage(app::kTabs) == app::kDownloadPage; },
         [&] {
             EXPECT_EQ(Focused(), app::kCancelButton);
             EXPECT_GT(FocusMarkPixels(), 50) << "on 取消下载";
             return true;
         }},
        {always,  // round to the close button, the mark on every stop
         [&] {
             EXPECT_GT(FocusMarkPixels(), 10) << "on " << sys::ToGbk(Focused());
             if (Focused() == app::kCloseButton) return true;
             test::PostKey(VK_TAB);
             return false;
         }},
        {always,
         [&] {
             test::PostKey(VK_RETURN);  // closing asks first
             return true;
         }},
        // Once the question is over: answered, gone, and the window active again (the
        // box's own loop runs the timer too, after the box is hidden and before it returns).
        {[&] {
             return enter.Boxes().size() == 1 && !test::FindDialog(L"提示") &&
                    GetActiveWindow() == Form().Handle();
         },
         [&] {
             EXPECT_EQ(enter.Boxes()[0].text, kCloseButtonQuestion);
             EXPECT_EQ(enter.Boxes()[0].pressed, IDNO) << "Enter answers 否: the download goes on";
             EXPECT_TRUE(IsWindow(Form().Handle()));
             EXPECT_EQ(Form().CurrentPage(app::kTabs), app::kDownloadPage);
             EXPECT_EQ(Focused(), app::kCloseButton) << "the keyboard is back where it was";
             EXPECT_GT(FocusMarkPixels(), 10) << "on the close button, after the question";
             return true;
         }},
    };
    steps = &journey;
    nextStep = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 50, TakeStep);
    Press(VK_RETURN);  // the download runs to its end here, the steps taken meanwhile
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return enter.Boxes().size() == 2 && !test::FindDialog(L"提示") &&
                   GetActiveWindow() == Form().Handle();
        },
        60000));
    KillTimer(nullptr, timer);
    steps = nullptr;
    EXPECT_EQ(nextStep, journey.size()) << "steps taken while it ran";

    test::Pump(100);
    EXPECT_EQ(enter.Boxes()[1].text, CompletionMessage(L"乙"));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"journey.bin")) == Generated(400000));
    EXPECT_EQ(Form().CurrentPage(app::kTabs), app::kListPage);
    EXPECT_EQ(Focused(), app::kCloseButton) << "the keyboard stays where it was";
    // And back to the list, where the row downloaded still has the mark.
    for (int i = 0; i < 8 && Focused() != app::kItemListBox; ++i) {
        EXPECT_GT(FocusMarkPixels(), 10) << "on " << sys::ToGbk(Focused());
        Press(VK_TAB);
    }
    ASSERT_EQ(Focused(), app::kItemListBox);
    EXPECT_EQ(SendMessageW(list, LB_GETCARETINDEX, 0, 0), 1);
    EXPECT_GT(FocusMarkPixels(), 200) << "back on the second row";
}

// Esc on the download page cancels the download as "取消下载" does: nothing said, back
// to the list, what was fetched kept for the next try.
TEST_F(KeyboardJourneyTest, EscCancelsTheDownload) {
    ASSERT_EQ(Focused(), app::kCategoryTree);
    Press(VK_TAB);
    Press(VK_DOWN);
    ASSERT_EQ(SendMessageW(Form().Get(app::kItemListBox), LB_GETCARETINDEX, 0, 0), 1);
    std::vector<Step> cancel = {
        // The downloader has spoken and begun the file: on a busy machine it speaks first.
        {[&] { return !Form().GetText(app::kOutputBox).empty() && Exists(Target(L"journey.bin.part")); },
         [] {
             test::PostKey(VK_ESCAPE);
             return true;
         }},
    };
    steps = &cancel;
    nextStep = 0;
    test::MessageBoxAnswerer none(IDOK);
    UINT_PTR timer = SetTimer(nullptr, 0, 50, TakeStep);
    Press(VK_RETURN);
    bool back =
        RunUntil([&] { return nextStep == 1 && Form().CurrentPage(app::kTabs) == app::kListPage; }, 30000);
    KillTimer(nullptr, timer);
    steps = nullptr;
    ASSERT_TRUE(back);
    EXPECT_TRUE(none.Texts().empty()) << "a cancel is no failure";
    EXPECT_FALSE(Exists(Target(L"journey.bin")));
    EXPECT_TRUE(Exists(Target(L"journey.bin.part")));
}

}  // namespace
}  // namespace download
