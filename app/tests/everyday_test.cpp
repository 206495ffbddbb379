// Everyday use of the main window: finding an item with the search field, a batch
// of ticks across categories, where the files went, the catalog fetched again.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "catalog/http_get.h"
#include "download/messages.h"
#include "download/shell_open.h"
#include "form/message_loop.h"
#include "sys/file_bytes.h"
#include "sys/gbk.h"
#include "tests/support/gui_driver.h"

namespace app {
namespace {

using download::DownloadWindowTest;

// Three categories; "工具" is in a title (甲), in a describe (乙) and in a describe1 (丙),
// in none of 丁's keys but its File; "OFFICE" differs from "office" in letter case only.
const wchar_t kCatalog[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=甲\r\n2=乙\r\n3=丙\r\n"
    L"[压缩工具]\r\nType=甲\r\nSoftUrl={SERVER}/gen/1000/a\r\nFile=every-a.bin\r\ndescribe=压缩\r\n"
    L"[Win10]\r\nType=甲\r\nSoftUrl={SERVER}/gen/10/w\r\nFile=every-w.bin\r\ndescribe=系统\r\n"
    L"[OFFICE 2024]\r\nType=乙\r\nSoftUrl={SERVER}/gen/2000/b\r\nFile=every-b.bin\r\ndescribe=办公工具\r\n"
    L"[丁]\r\nType=乙\r\nSoftUrl={SERVER}/gen/10/d?status=404\r\nFile=工具.bin\r\ndescribe=无关\r\n"
    L"[浏览器]\r\nType=丙\r\nSoftUrl={SERVER}/gen/10/c\r\nFile=every-c.bin\r\ndescribe=上网\r\n"
    L"describe1=常用工具\r\n";

class EverydayTest : public DownloadWindowTest {
protected:
    void OpenCatalog(int uiMode) {
        Open(kCatalog, uiMode);
        SetForegroundWindow(Form().Handle());
        test::Pump(100);
    }
    static std::vector<std::wstring> Rows() {
        AppState& s = State();
        std::vector<std::wstring> titles;
        if (s.uiMode == kUiModeMulti) {
            form::ListView list = s.mainForm.List(kItemListView);
            for (int i = 0; i < list.RowCount(); ++i)
                titles.push_back(list.Text(i, kItemListViewTitleColumn));
        } else {
            for (int i = 0; s.itemListBox.RowAt(i); ++i) titles.push_back(s.itemListBox.RowAt(i)->title);
        }
        return titles;
    }
    static void HoldCtrl(bool ctrl) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    static void Press(WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
    }
    // Types into the control with the keyboard, and waits for the keys' pause to list.
    static void Type(const std::wstring& text) {
        test::PostChars(text);
        test::Pump(400);
    }
    std::wstring Focused() { return Form().NameOf(GetFocus()); }
    void PickCategory(int index) {
        ASSERT_TRUE(app::PickCategory(index));
        test::Pump(50);
    }
};

TEST_F(EverydayTest, SearchListsWhatItFindsInEveryCategoryAndEscBringsTheCategoryBack) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        OpenCatalog(mode);
        PickCategory(1);
        ASSERT_EQ(Rows(), (std::vector<std::wstring>{L"OFFICE 2024", L"丁"}));
        HoldCtrl(true);
        Press('F');
        HoldCtrl(false);
        EXPECT_EQ(Focused(), kSearchBox);

        Type(L"工具");
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"压缩工具", L"OFFICE 2024", L"浏览器"}));
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"") << "no one category is listed";
        EXPECT_FALSE(IsWindowVisible(Form().Get(kPanel)));

        Press(VK_ESCAPE);
        EXPECT_EQ(Form().GetText(kSearchBox), L"");
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"乙");
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"OFFICE 2024", L"丁"}));

        Type(L"office");  // letter case does not matter
        EXPECT_EQ(Rows(), std::vector<std::wstring>{L"OFFICE 2024"});
        Type(L"x");
        EXPECT_TRUE(Rows().empty());
        EXPECT_TRUE(IsWindowVisible(Form().Get(kPanel)));
        EXPECT_EQ(Form().GetText(kPanelText), L"没有找到相关软件");
        SetWindowTextW(Form().Get(kSearchBox), L"");  // emptied: as Esc
        test::Pump(50);
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"乙");
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"OFFICE 2024", L"丁"}));

        // A category picked during a search ends it and is listed.
        Form().Focus(kSearchBox);
        Type(L"工具");
        PickCategory(2);
        EXPECT_EQ(Form().GetText(kSearchBox), L"");
        EXPECT_EQ(Rows(), std::vector<std::wstring>{L"浏览器"});
        TearDown();
    }
}

TEST_F(EverydayTest, TicksBelongToTheItemAcrossCategoriesAndSearches) {
    for (const wchar_t* f : {L"every-a.bin", L"every-b.bin", L"every-c.bin", L"工具.bin"}) Remove(Target(f));
    OpenCatalog(2);
    form::ListView list = Form().List(kItemListView);
    list.SetChecked(0, true);  // 压缩工具
    PickCategory(1);
    ASSERT_FALSE(list.IsChecked(0) || list.IsChecked(1));
    list.SetChecked(0, true);  // OFFICE 2024
    list.SetChecked(1, true);  // 丁, which fails
    PickCategory(0);
    EXPECT_TRUE(list.IsChecked(0)) << "the tick stays with its item";
    EXPECT_FALSE(list.IsChecked(1));

    Form().Focus(kSearchBox);
    Type(L"浏览");
    ASSERT_EQ(Rows(), std::vector<std::wstring>{L"浏览器"});
    list.SetChecked(0, true);
    ClickControl(kSelectAllCheckBox);  // "全选" works on the rows shown only
    ClickControl(kSelectAllCheckBox);
    EXPECT_FALSE(list.IsChecked(0));
    list.SetChecked(0, true);
    Press(VK_ESCAPE);
    EXPECT_EQ(Form().GetText(kTickedCountLabel), L"已选 4 个") << "the ticks of every category";

    test::MessageBoxAnswerer ok(IDOK);
    ClickControl(kDownloadTickedButton);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{
                              download::BatchSummaryMessage(3, {{L"丁", L"服务器上没有这个文件（404）"}})});
    std::vector<std::wstring> queued;
    for (const download::DownloadJob& job : State().flows.downloadQueue) queued.push_back(job.title);
    EXPECT_EQ(queued, (std::vector<std::wstring>{L"压缩工具", L"OFFICE 2024", L"丁", L"浏览器"}))
        << "in catalog order";
    EXPECT_TRUE(test::ReadFileBytes(Target(L"every-a.bin")) == Generated(1000));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"every-b.bin")) == Generated(2000));
    EXPECT_TRUE(test::ReadFileBytes(Target(L"every-c.bin")) == Generated(10));
    // Only the failure stays ticked, also in the category not shown.
    EXPECT_EQ(Form().GetText(kTickedCountLabel), L"已选 1 个");
    EXPECT_FALSE(list.IsChecked(0));
    PickCategory(1);
    EXPECT_FALSE(list.IsChecked(0));
    EXPECT_TRUE(list.IsChecked(1)) << "丁 failed";
    for (const wchar_t* f : {L"every-a.bin", L"every-b.bin", L"every-c.bin"}) Remove(Target(f));
}

std::vector<std::pair<std::wstring, std::wstring>> shown;
bool RecordShown(const std::wstring& folder, const std::wstring& file) {
    shown.push_back({folder, file});
    return true;
}

TEST_F(EverydayTest, OpenDownloadDirectoryShowsTheFolderAndSelectsTheLatestDownload) {
    Remove(Target(L"every-a.bin"));
    download::FolderShower previous = download::SetFolderShower(RecordShown);
    shown.clear();
    OpenCatalog(1);
    State().flows.lastDownloaded.clear();  // what an earlier test downloaded
    RemoveDirectoryW(DownloadDirectory().c_str());
    SendMessageW(Form().Handle(), WM_COMMAND, kMenuOpenDownloadDirectory, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, DownloadDirectory());
    EXPECT_EQ(shown[0].second, L"") << "nothing downloaded yet";
    EXPECT_TRUE(Exists(DownloadDirectory())) << "a folder not there yet is made";

    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    ASSERT_EQ(ok.Texts(), std::vector<std::wstring>{download::CompletionMessage(L"压缩工具")});
    SendMessageW(Form().Handle(), WM_COMMAND, kMenuOpenDownloadDirectory, 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], std::make_pair(DownloadDirectory(), Target(L"every-a.bin")));
    download::SetFolderShower(previous);
    Remove(Target(L"every-a.bin"));
}

// The ids of the running processes of Explorer.
std::vector<DWORD> ExplorerProcesses() {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"explorer.exe") == 0) ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

// Without a file to select, the folder alone is opened in an Explorer of its own.
TEST_F(EverydayTest, TheDownloadFolderOpensInExplorer) {
    std::vector<DWORD> before = ExplorerProcesses();
    ASSERT_TRUE(CreateDirectoryW(L"D:\\every-open", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(download::ShowInExplorer(L"D:\\every-open", L""));
    DWORD started = 0;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            for (DWORD id : ExplorerProcesses())
                if (std::find(before.begin(), before.end(), id) == before.end()) started = id;
            return started != 0;
        },
        10000));
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, started)) {  // the one this test started
        TerminateProcess(process, 0);
        CloseHandle(process);
    }
    RemoveDirectoryW(L"D:\\every-open");
}

// The whole catalog again, once, from the menu's "刷新列表" or F5, the category kept.
TEST_F(EverydayTest, F5FetchesTheCatalogOnceMoreAndKeepsTheCategory) {
    std::wstring text = kCatalog;
    for (size_t at; (at = text.find(L"{SERVER}")) != std::wstring::npos;) text.replace(at, 8, Server());
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\every-f5.ini", sys::ToGbk(text)));
    OpenAddress(Server() + L"/run/drive_d/every-f5.ini?tag=every-f5");
    SetForegroundWindow(Form().Handle());
    EXPECT_EQ(CountedUnder(L"every-f5").requests, 1);
    PickCategory(2);
    Press(VK_F5);
    WaitForLoader();
    EXPECT_EQ(CountedUnder(L"every-f5").requests, 2);
    EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"丙");
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"浏览器"});
    DeleteFileW(L"D:\\every-f5.ini");
}

// During a search, Tab goes from the field to what it found (the tree, which holds no
// category then, is passed over), and F5 fetches the catalog again and searches that.
TEST_F(EverydayTest, DuringASearchTabGoesToTheResultsAndF5SearchesTheNewCatalog) {
    std::wstring text = kCatalog;
    for (size_t at; (at = text.find(L"{SERVER}")) != std::wstring::npos;) text.replace(at, 8, Server());
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\every-search.ini", sys::ToGbk(text)));
        OpenAddress(Server() + L"/run/drive_d/every-search.ini", mode);
        SetForegroundWindow(Form().Handle());
        test::Pump(100);
        PickCategory(1);
        Form().Focus(kSearchBox);
        Type(L"工具");
        const std::vector<std::wstring> found = {L"压缩工具", L"OFFICE 2024", L"浏览器"};
        ASSERT_EQ(Rows(), found);
        const wchar_t* list = mode == 1 ? kItemListBox : kItemListView;
        Press(VK_TAB);
        EXPECT_EQ(Focused(), list);
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"");
        test::HoldShift(true);
        Press(VK_TAB);
        test::HoldShift(false);
        EXPECT_EQ(Focused(), kSearchBox);

        // The catalog has changed meanwhile: one more item holds the text.
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\every-search.ini",
                                         sys::ToGbk(text + L"[新工具]\r\nType=甲\r\nSoftUrl=" + Server() +
                                                    L"/gen/10/n\r\nFile=n.bin\r\n")));
        Press(VK_F5);
        WaitForLoader();
        EXPECT_EQ(Form().GetText(kSearchBox), L"工具");
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"压缩工具", L"OFFICE 2024", L"浏览器", L"新工具"}));
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"");
        Press(VK_TAB);
        EXPECT_EQ(Focused(), list);

        // Its end brings back the category chosen before it, and the tree's place in the Tab order.
        Press(VK_ESCAPE);
        EXPECT_EQ(Form().GetText(kSearchBox), L"");
        EXPECT_EQ(Form().Tree(kCategoryTree).SelectedText(), L"乙");
        EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"OFFICE 2024", L"丁"}));
        test::HoldShift(true);
        Press(VK_TAB);
        test::HoldShift(false);
        EXPECT_EQ(Focused(), kCategoryTree);
        TearDown();
    }
    DeleteFileW(L"D:\\every-search.ini");
}

// Answers the program's boxes: the first that offers button (重试, 是) once the server's
// faults under heal have ended, with that button; any other with its first button.
struct Answers {
    std::atomic<bool> offered{false};    // a box offered the button, and no "确定"
    std::atomic<DWORD> offeredAt{0};     // when it was first seen
    std::atomic<bool> completed{false};  // a box said the completion text
};
void HealThenAnswer(int button, std::wstring heal, std::wstring completion, Answers* answers) {
    for (int i = 0; i < 3000 && !answers->completed; ++i) {
        Sleep(20);
        HWND box = test::FindDialog(L"提示");
        if (!box) continue;
        HWND pressed = GetDlgItem(box, button);
        if (pressed && !answers->offered) {
            answers->offeredAt = GetTickCount();
            answers->offered = !GetDlgItem(box, IDOK);
            catalog::HttpGet(heal);
        } else {
            answers->completed = test::FindChildByText(box, completion) != nullptr;
            pressed = GetDlgItem(box, IDOK);
        }
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(pressed), BN_CLICKED), (LPARAM)pressed);
        for (int j = 0; j < 200 && IsWindow(box) && IsWindowVisible(box); ++j) Sleep(10);
    }
}

// What the download page said of the server's trouble while it was tried again.
std::vector<std::wstring> noticesSeen;
void CALLBACK WatchNotices(HWND, UINT, UINT_PTR, DWORD) {
    std::wstring notice = State().mainForm.GetText(kNoticeLabel);
    if (!notice.empty() && std::find(noticesSeen.begin(), noticesSeen.end(), notice) == noticesSeen.end())
        noticesSeen.push_back(notice);
}

// A failure that may pass (here a server error that outlasts the program's own tries)
// is told at once on the page and offered with "重试" and "取消" within seconds; once
// the server is well, 重试 downloads it.
TEST_F(EverydayTest, AFailureThatMayPassIsOfferedAgainAndTheRetryCompletes) {
    Remove(Target(L"every-r.bin"));
    Open(Catalog(Item(L"重试", L"{SERVER}/gen/3000/r?status=503&tag=every-retry", L"every-r.bin")));
    Answers answers;
    std::thread answerer(HealThenAnswer, IDRETRY, Server() + L"/heal/every-retry",
                         download::CompletionMessage(L"重试"), &answers);
    noticesSeen.clear();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, WatchNotices);
    DWORD clicked = GetTickCount();
    ClickRowButton(0);
    KillTimer(nullptr, timer);
    answerer.join();
    EXPECT_TRUE(answers.offered);
    // Typically 10 s: the downloader's own tries and one more round.
    EXPECT_LT(answers.offeredAt - clicked, 20000u);
    EXPECT_EQ(noticesSeen, (std::vector<std::wstring>{L"服务器出错（503），正在重试…（第 1 轮，共 2 轮）",
                                                      L"服务器出错（503），正在重试…（第 2 轮，共 2 轮）"}));
    EXPECT_EQ(Form().GetText(kNoticeLabel), L"") << "the retry that completed cleared it";
    EXPECT_TRUE(answers.completed);
    EXPECT_TRUE(test::ReadFileBytes(Target(L"every-r.bin")) == Generated(3000));
    Remove(Target(L"every-r.bin"));
}

// The multi-task summary asks whether to try again those that may pass; 是 runs them
// as one batch.
TEST_F(EverydayTest, TheBatchSummaryOffersToTryTheFailuresAgain) {
    for (const wchar_t* f : {L"every-m1.bin", L"every-m2.bin"}) Remove(Target(f));
    Open(Catalog(Item(L"甲", L"{SERVER}/gen/3000/m1?status=503&tag=every-batch", L"every-m1.bin") +
                 Item(L"乙", L"{SERVER}/gen/2000/m2", L"every-m2.bin")),
         2);
    form::ListView list = Form().List(kItemListView);
    list.SetChecked(0, true);
    list.SetChecked(1, true);
    Answers answers;
    std::thread answerer(HealThenAnswer, IDYES, Server() + L"/heal/every-batch",
                         download::CompletionMessage(L""), &answers);
    ClickControl(kDownloadTickedButton);
    answerer.join();
    EXPECT_TRUE(answers.offered);
    EXPECT_TRUE(answers.completed);
    EXPECT_TRUE(test::ReadFileBytes(Target(L"every-m1.bin")) == Generated(3000));
    ASSERT_EQ(State().flows.downloadQueue.size(), 2u);
    for (const wchar_t* f : {L"every-m1.bin", L"every-m2.bin"}) Remove(Target(f));
}

// What the download page shows at the end: the whole size at 100 %, also for a file
// that arrived before the first readout; after a failure nothing says it is fetching,
// and a refusal stands over a page without the figures of the download before.
TEST_F(EverydayTest, TheDownloadPageEndsWithTheWholeSizeOrWithNothingPending) {
    Remove(Target(L"every-s.bin"));
    Open(Catalog(Item(L"小文件", L"{SERVER}/gen/10/s", L"every-s.bin") +
                 Item(L"没有", L"{SERVER}/gen/10/n?status=404", L"every-n.bin") +
                 Item(L"拒绝", L"{SERVER}/gen/10/x", L"..\\every-x.bin")));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    ASSERT_EQ(ok.Texts(), std::vector<std::wstring>{download::CompletionMessage(L"小文件")});
    EXPECT_EQ(Form().GetText(kPercentLabel), L"100%");
    EXPECT_EQ(Form().GetText(kTotalSizeLabel), L"10B");
    EXPECT_EQ(Form().GetText(kDoneLabel), L"10B");
    RECT bar = Form().Bounds(kBar), frame = Form().Bounds(kBarFrame);
    EXPECT_EQ(bar.right - bar.left, frame.right - frame.left);

    ClickRowButton(1);
    ASSERT_EQ(ok.Texts().size(), 2u);
    for (const wchar_t* label : {kSpeedLabel, kDoneLabel, kTotalSizeLabel, kTimeLeftLabel})
        EXPECT_NE(Form().GetText(label), L"正在获取...") << label;

    ClickRowButton(0);
    ClickRowButton(2);
    ASSERT_EQ(ok.Texts().size(), 4u);
    EXPECT_EQ(ok.Texts().back(), download::UnsafeFileMessage(L"拒绝", L"..\\every-x.bin"));
    EXPECT_EQ(Form().GetText(kItemLabel), L"拒绝");
    EXPECT_EQ(Form().GetText(kPercentLabel), L"0%");
    for (const wchar_t* label : {kDoneLabel, kTotalSizeLabel, kTimeLeftLabel})
        EXPECT_EQ(Form().GetText(label), L"-") << label;
    RECT emptied = Form().Bounds(kBar);
    EXPECT_LE(emptied.right - emptied.left, 1);
    Remove(Target(L"every-s.bin"));
}

}  // namespace
}  // namespace app
