#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "catalog/catalog_loader.h"
#include "catalog/http_get.h"
#include "catalog/ini_reader.h"
#include "catalog/item_list.h"
#include "catalog/picture_fetch.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/gbk.h"
#include "sys/program_files.h"
#include "sys/registry.h"
#include "sys/text.h"
#include "app/tests/catalog_window.h"
#include "tests/support/gui_driver.h"

namespace catalog {
namespace {

// The main window on one of the catalog fixtures, after its loader has finished.
class LoaderTest : public test::CatalogWindowTest {
protected:
    void OpenFixture(const std::wstring& fixture, int uiMode = 1) {
        std::string bytes = test::ReadFileBytes(test::FixturePath(L"catalog\\" + fixture));
        ASSERT_FALSE(bytes.empty());
        Open(sys::FromGbk(bytes), uiMode);
    }
    bool Shown(const wchar_t* name) { return IsWindowVisible(Form().Get(name)) != FALSE; }

    std::vector<std::wstring> TreeTexts() { return Form().Tree(app::kCategoryTree).Texts(); }
    // Picks a category as the user does, with the mouse.
    void ChooseCategory(int index) {
        ASSERT_TRUE(app::PickCategory(index));
        test::Pump(50);
    }
    std::vector<std::wstring> RowTitles() {
        std::vector<std::wstring> titles;
        for (int i = 0; app::State().itemListBox.RowAt(i); ++i)
            titles.push_back(app::State().itemListBox.RowAt(i)->title);
        return titles;
    }
};

TEST_F(LoaderTest, ListsTheCategoriesAndTheFirstCategorysItems) {
    OpenFixture(L"basic.ini");
    EXPECT_EQ(TreeTexts(), (std::vector<std::wstring>{L"系统镜像", L"常用软件", L"空分类"}));
    EXPECT_FALSE(Shown(app::kPanel));
    // Items keep file order; a Type differing only in letter case still belongs.
    ASSERT_EQ(RowTitles(), (std::vector<std::wstring>{L"Windows 10 演示", L"小写类型的条目", L"说明条目"}));
    const controls::ItemListBox& list = app::State().itemListBox;
    EXPECT_EQ(list.RowAt(0)->kind, controls::ButtonKind::Download);
    EXPECT_EQ(list.RowAt(0)->description, L"第一行说明\r\n更新日期:2026-12-01  大小:4.5GB");
    EXPECT_EQ(*list.RowAt(0)->icon, form::ResourceBytes(IDR_ICON_10));
    EXPECT_EQ(*list.RowAt(1)->icon, form::ResourceBytes(IDR_ICON_XP));  // "xp" names the XP picture
    EXPECT_EQ(list.RowAt(2)->kind, controls::ButtonKind::NoButton);     // no address: an information row
    EXPECT_EQ(list.RowAt(2)->description, L"说明第一行\r\n说明第二行");
    EXPECT_EQ(*list.RowAt(2)->icon, form::ResourceBytes(IDR_ICON_INFO));

    // The catalog the window holds, and the download directory, remembered in the 64-bit view.
    EXPECT_EQ(catalog::CurrentCatalog().doc->bytes, test::ReadFileBytes(catalogFile_));
    EXPECT_EQ(app::State().downloadDirectory, L"D:\\ZEZurarozu");
    EXPECT_EQ(sys::ReadRegistryText(4, L"SOFTWARE\\ZovVuo\\ZovPath"), L"D:\\ZEZurarozu");
}

TEST_F(LoaderTest, ChoosingACategoryListsItAndFetchesPicturesOnce) {
    std::wstring work = sys::WorkDirectory() + L"\\";
    DeleteFileW((work + L"编辑器.ico").c_str());
    DeleteFileW((work + L"图片取不到的条目.ico").c_str());
    OpenFixture(L"basic.ini");
    ChooseCategory(1);
    ASSERT_EQ(RowTitles(), (std::vector<std::wstring>{L"编辑器", L"图片取不到的条目"}));
    ASSERT_TRUE(catalog::WaitForPicturesIdle(20000));
    std::string editor = test::ReadFileBytes(test::FixturePath(L"demo\\editor.png"));
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, editor);
    EXPECT_EQ(test::ReadFileBytes(work + L"编辑器.ico"), editor);
    // A picture that cannot be fetched: the default one, and no file.
    EXPECT_EQ(*app::State().itemListBox.RowAt(1)->icon, form::ResourceBytes(IDR_ICON_DEFAULT));
    EXPECT_EQ(GetFileAttributesW((work + L"图片取不到的条目.ico").c_str()), INVALID_FILE_ATTRIBUTES);

    ChooseCategory(2);  // no items
    EXPECT_TRUE(RowTitles().empty());
    EXPECT_TRUE(Shown(app::kPanel));
    EXPECT_EQ(Form().GetText(app::kPanelText), L"当前列表没有内容");
}

// A list filled at once, its redrawing held back meanwhile, shows the same pixels
// as the same list painted afresh: nothing is left unpainted or half drawn.
TEST_F(LoaderTest, AFilledListLooksAsWhenPaintedAfresh) {
    for (int mode : {1, 2}) {
        OpenFixture(L"basic.ini", mode);
        HWND list = Form().Get(mode == 1 ? app::kItemListBox : app::kItemListView);
        test::Pump(200);
        test::Capture filled = test::CaptureClient(list);
        RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        test::Pump(200);
        test::Capture afresh = test::CaptureClient(list);
        ASSERT_FALSE(filled.pixels.empty());
        EXPECT_TRUE(filled.pixels == afresh.pixels) << "mode " << mode;
        std::set<COLORREF> colours(filled.pixels.begin(), filled.pixels.end());
        EXPECT_GT(colours.size(), 10u) << "mode " << mode << ": rows drawn, not a blank list";
        TearDown();
    }
}

TEST_F(LoaderTest, MultiTaskModeListsRowsWithoutInformationItems) {
    OpenFixture(L"basic.ini", 2);
    form::ListView list = Form().List(app::kItemListView);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Text(0, 1), L"Windows 10 演示");
    EXPECT_EQ(list.Text(0, 2), L"2026-12-01");
    EXPECT_EQ(list.Text(1, 3), L"600MB");
    EXPECT_EQ(list.Text(1, 4), L"类型名大小写不同");
}

// A multi-task row shows its picture file, read when the row is first drawn; a row
// whose file is missing shows the default picture, which its file then holds. Rows
// nobody has looked at cost no file work, so a long list fills at once.
TEST_F(LoaderTest, MultiTaskRowsShowTheirPictureFilesOnceDrawn) {
    std::wstring work = sys::WorkDirectory() + L"\\";
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=长\r\n";
    for (int i = 0; i < 80; ++i) {
        std::wstring title = L"图片条目 " + std::to_wstring(i);
        text += L"[" + title + L"]\r\nType=长\r\nSoftUrl=http://127.0.0.1:1/" + std::to_wstring(i) + L"\r\n";
        DeleteFileW((work + title + L".ico").c_str());
    }
    std::string own = form::ResourceBytes(IDR_ICON_10);
    ASSERT_TRUE(test::WriteFileBytes(work + L"图片条目 0.ico", own));
    ASSERT_TRUE(test::WriteFileBytes(work + L"图片条目 2.ico", ""));  // a write that never finished
    Open(text, 2);
    HWND handle = Form().Get(app::kItemListView);
    ASSERT_EQ(Form().List(app::kItemListView).RowCount(), 80);
    RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW);

    auto image = [&](int row) {
        LVITEMW item = {LVIF_IMAGE};
        item.iItem = row;
        SendMessageW(handle, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    };
    EXPECT_GE(image(0), 0);
    EXPECT_GE(image(1), 0);
    EXPECT_NE(image(0), image(1));
    EXPECT_EQ(image(1), image(2));  // every default picture is one image
    EXPECT_EQ(ImageList_GetImageCount((HIMAGELIST)SendMessageW(handle, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), 2);
    EXPECT_EQ(test::ReadFileBytes(work + L"图片条目 0.ico"), own);
    std::string standard = form::ResourceBytes(IDR_ICON_DEFAULT);
    EXPECT_EQ(test::ReadFileBytes(work + L"图片条目 1.ico"), standard);
    EXPECT_EQ(test::ReadFileBytes(work + L"图片条目 2.ico"), standard);
    EXPECT_EQ(GetFileAttributesW((work + L"图片条目 79.ico").c_str()), INVALID_FILE_ATTRIBUTES);

    // Pictures stand in the first column only: the other columns show text.
    test::Capture shown = test::CaptureClient(handle);
    for (int column = 0; column < 5; ++column) {
        RECT cell = {LVIR_BOUNDS, column};
        SendMessageW(handle, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell));
        int blue = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = std::max(0L, cell.left); x < std::min(cell.right, LONG(shown.width)); ++x)
                blue += GetBValue(shown.at(x, y)) - GetRValue(shown.at(x, y)) > 100;
        if (column == 0)
            EXPECT_GT(blue, 50) << "the default picture is blue";
        else
            EXPECT_EQ(blue, 0) << "column " << column;
    }

    // Scrolled to the end, the last row is drawn with its picture too.
    SendMessageW(handle, LVM_ENSUREVISIBLE, 79, FALSE);
    RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(image(79), image(1));
    EXPECT_EQ(test::ReadFileBytes(work + L"图片条目 79.ico"), standard);
}

// The list keeps no row of its own: each of 50,000 rows is read from the catalog,
// with its tick, when it is drawn or asked for, however far down it lies.
TEST_F(LoaderTest, FiftyThousandItemsAreListedInMultiTaskMode) {
    const int kItems = 50000, kLast = kItems - 1;
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=长\r\n";
    for (int i = 0; i < kItems; ++i) {
        std::wstring n = std::to_wstring(i);
        text += L"[条目 " + n + L"]\r\nType=长\r\nIcon=10\r\nSoftUrl=http://127.0.0.1:1/" + n +
                L"\r\nTime=2026-12-01\r\nBit=" + n + L"MB\r\ndescribe=说明 " + n + L"\r\n";
    }
    Open(text, 2);
    form::ListView list = Form().List(app::kItemListView);
    ASSERT_EQ(list.RowCount(), kItems);
    EXPECT_EQ(list.Text(kLast, 1), L"条目 49999");
    EXPECT_EQ(list.Text(kLast, 3), L"49999MB");
    EXPECT_EQ(list.Text(kLast, 4), L"说明 49999");
    list.SetChecked(kLast, true);
    EXPECT_TRUE(list.IsChecked(kLast));
    EXPECT_FALSE(list.IsChecked(kLast - 1));
    EXPECT_EQ(app::State().mainView.TickedTitles(), std::vector<std::wstring>{L"条目 49999"});

    // Scrolled to the end, the last row is drawn ticked, with its picture.
    HWND handle = list.Handle();
    SendMessageW(handle, LVM_ENSUREVISIBLE, kLast, FALSE);
    RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_GT(SendMessageW(handle, LVM_GETTOPINDEX, 0, 0), kItems - 30);
    LVITEMW item = {LVIF_IMAGE | LVIF_STATE};
    item.iItem = kLast;
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessageW(handle, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_GE(item.iImage, 0);
    EXPECT_EQ(item.state & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2u)) << "ticked";
}

// A multi-task row shows the item's own picture: the built-in one its Icon names, or
// the one fetched from its ICONUrl; the default only when neither gives one.
TEST_F(LoaderTest, MultiTaskRowsShowTheItemsOwnPictures) {
    std::wstring work = sys::WorkDirectory() + L"\\";
    for (const wchar_t* title : {L"Windows 10 演示", L"小写类型的条目", L"编辑器", L"图片取不到的条目"})
        DeleteFileW((work + title + L".ico").c_str());
    OpenFixture(L"basic.ini", 2);
    ChooseCategory(1);
    ASSERT_TRUE(catalog::WaitForPicturesIdle(20000));
    struct Case {
        const wchar_t* title;
        std::string picture;
    } cases[] = {
        {L"Windows 10 演示", form::ResourceBytes(IDR_ICON_10)},
        {L"小写类型的条目", form::ResourceBytes(IDR_ICON_XP)},
        {L"编辑器", test::ReadFileBytes(test::FixturePath(L"demo\\editor.png"))},
        {L"图片取不到的条目", form::ResourceBytes(IDR_ICON_DEFAULT)},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.picture.empty());
        EXPECT_TRUE(*catalog::MultiTaskRowPicture(c.title) == c.picture) << c.title;
    }
}

TEST_F(LoaderTest, SwitchingModesReloadsIntoTheOtherList) {
    OpenFixture(L"basic.ini");
    ASSERT_EQ(RowTitles().size(), 3u);
    app::SwitchUiMode();
    WaitForLoader();
    EXPECT_EQ(Form().List(app::kItemListView).RowCount(), 2);
    app::SwitchUiMode();
    app::SwitchUiMode();  // while that load runs: one more load follows, in the mode then current
    WaitForLoader();
    EXPECT_EQ(app::State().uiMode, app::kUiModeMulti);
    EXPECT_EQ(Form().List(app::kItemListView).RowCount(), 2);
    EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
}

// The catalog loaded again in the other mode lists the category chosen before, and
// "全选" starts unticked with every new list, whose rows are.
TEST_F(LoaderTest, AModeSwitchKeepsTheCategoryAndANewListStartsUnticked) {
    OpenFixture(L"basic.ini", 2);
    Form().SetChecked(app::kSelectAllCheckBox, true);
    app::OnSelectAll();
    ChooseCategory(1);
    EXPECT_FALSE(Form().IsChecked(app::kSelectAllCheckBox));
    form::ListView list = Form().List(app::kItemListView);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_FALSE(list.IsChecked(0) || list.IsChecked(1));

    for (int mode : {app::kUiModeSingle, app::kUiModeMulti}) {
        app::SwitchUiMode();
        WaitForLoader();
        ASSERT_EQ(app::State().uiMode, mode);
        EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"常用软件");
        EXPECT_EQ(app::ListedRowCount(), 2);
    }
}

TEST_F(LoaderTest, ServiceStatesShowTheirPanel) {
    struct Case {
        const wchar_t* fixture;
        const wchar_t* text;
        bool retry;
    } cases[] = {
        {L"maintenance.ini", L"服务器正在维护中", false},
        {L"withdrawn.ini", L"当前内容已下架,内容正在来的路上", false},
        {L"missing.ini", L"获取系统列表失败,请检查网络或关闭安全软件、防火墙\r\n找不到列表文件", true},
    };
    for (const Case& c : cases) {
        if (wcscmp(c.fixture, L"missing.ini") == 0)
            OpenAddress(scratch_ / L"nothing-here.ini");
        else
            OpenFixture(c.fixture);
        EXPECT_TRUE(Form().IsSetVisible(app::kPanel)) << c.fixture;
        EXPECT_EQ(Form().GetText(app::kPanelText), c.text);
        EXPECT_EQ(Form().IsSetVisible(app::kRetryButton), c.retry) << c.fixture;
        // A reason's line fits in the label, above the retry button.
        RECT text = Form().Bounds(app::kPanelText), retry = Form().Bounds(app::kRetryButton);
        EXPECT_EQ(text.bottom - text.top, c.retry ? app::kPanelTextHeightWithReason : app::kPanelTextHeight);
        EXPECT_LE(text.bottom, retry.top);
        TearDown();
    }
}

TEST_F(LoaderTest, RetryAfterAFailedFetchShowsTheList) {
    DeleteFileW(L"D:\\retry.ini");
    OpenAddress(test::ServerUrl() + L"/run/drive_d/retry.ini");
    ASSERT_TRUE(Form().IsSetVisible(app::kRetryButton));

    std::string plain =
        "[Config]\r\nstate=1\r\n[Type]\r\n1=A\r\n[x]\r\nType=A\r\nSoftUrl=http://127.0.0.1:1/x\r\n";
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\retry.ini", plain));
    test::Click(Form().Get(app::kRetryButton), 5, 5);
    test::Click(Form().Get(app::kRetryButton), 5, 5);  // a second press while loading starts no second loader
    WaitForLoader();
    EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
    EXPECT_EQ(RowTitles(), (std::vector<std::wstring>{L"x"}));
    DeleteFileW(L"D:\\retry.ini");
}

// F5 or "刷新列表" whose catalog cannot be fetched or is refused leaves the catalog on
// view and its list as they were, uncovered, and the line below the tree says why; the
// next refresh that loads takes the line away. A mode switched meanwhile has the kept
// catalog listed in the other list.
TEST_F(LoaderTest, ARefusedRefreshKeepsTheListAndSaysWhy) {
    const std::string good =
        "[Config]\r\nstate=1\r\n[Type]\r\n1=A\r\n2=B\r\n[x]\r\nType=A\r\nSoftUrl=http://127.0.0.1:1/x\r\n"
        "[y]\r\nType=B\r\nSoftUrl=http://127.0.0.1:1/y\r\n";
    const std::wstring file = L"D:\\refreshed.ini", signature = file + L".sig";
    const std::wstring address = test::ServerUrl() + L"/signed/run/drive_d/refreshed.ini";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const wchar_t* why;
        bool switchMode;
    } cases[] = {
        {"a signature that does not match",
         [&] {
             // The signature of the catalog before, beside a catalog changed since.
             ASSERT_TRUE(test::WriteFileBytes(signature, HttpGet(address + L".sig")));
             ASSERT_TRUE(test::WriteFileBytes(file, good + "[z]\r\nType=A\r\n"));
         },
         L"目录未通过验证，目录签名不符,目录可能被改动过", false},
        {"a server that fails", [&] { DeleteFileW(file.c_str()); }, L"服务器返回状态码 404", false},
        {"a file that is no catalog", [&] { ASSERT_TRUE(test::WriteFileBytes(file, "<html></html>")); },
         L"服务器返回的内容不是系统列表", false},
        {"a server that fails after a mode switch", [&] { DeleteFileW(file.c_str()); },
         L"服务器返回状态码 404", true},
    };
    std::string key = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\test-key.pub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(signature.c_str());
        ASSERT_TRUE(test::WriteFileBytes(file, good));
        OpenAddress(address);
        // Loaded again under the tests' key, as a branded copy's record has it.
        app::State().branding.present = true;
        app::State().branding.catalogKey.assign(key.begin(), key.end());
        app::SetUpLoader();
        app::StartCatalogLoad();
        WaitForLoader();
        ChooseCategory(1);
        ASSERT_EQ(RowTitles(), std::vector<std::wstring>{L"y"});
        EXPECT_FALSE(Shown(app::kRefreshNotice));

        c.spoil();
        if (c.switchMode)
            app::SwitchUiMode();
        else
            app::OnRefreshList();
        WaitForLoader();
        EXPECT_FALSE(Shown(app::kPanel));
        EXPECT_EQ(TreeTexts(), (std::vector<std::wstring>{L"A", L"B"}));
        EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"B");
        if (c.switchMode) {
            ASSERT_EQ(Form().List(app::kItemListView).RowCount(), 1);
            EXPECT_EQ(Form().List(app::kItemListView).Text(0, app::kItemListViewTitleColumn), L"y");
        } else {
            EXPECT_EQ(RowTitles(), std::vector<std::wstring>{L"y"});
        }
        EXPECT_EQ(IniSnapshot(CurrentCatalog().doc).SectionNames().size(), 4u)
            << "the catalog on view was dropped";
        EXPECT_TRUE(Shown(app::kRefreshNotice));
        EXPECT_EQ(Form().GetText(app::kRefreshNotice), RefreshRefusedText(c.why));
        // The notice covers neither the tree nor the list.
        RECT notice = Form().Bounds(app::kRefreshNotice), tree = Form().Bounds(app::kCategoryTree);
        EXPECT_LE(tree.bottom, notice.top);

        DeleteFileW(signature.c_str());
        ASSERT_TRUE(test::WriteFileBytes(file, good));
        app::OnRefreshList();
        WaitForLoader();
        EXPECT_FALSE(Shown(app::kRefreshNotice));
        EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"B");
        EXPECT_EQ(app::ListedRowCount(), 1);
        TearDown();
    }
    DeleteFileW(file.c_str());
}

TEST_F(LoaderTest, StartupPasswordAcceptsAnyListedOneInAnyCase) {
    test::MessageBoxAnswerer none(IDOK);
    std::thread typist([] { test::AnswerInputBox(L"BETA", IDOK); });
    OpenFixture(L"password.ini");
    typist.join();
    EXPECT_EQ(RowTitles(), (std::vector<std::wstring>{L"条目"}));
    EXPECT_TRUE(none.Texts().empty());  // no "wrong password" message
}

}  // namespace
}  // namespace catalog
