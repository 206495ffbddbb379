// Items' own pictures: the rows come at once, each picture is drawn when it arrives,
// and a kept picture is asked again only for a change. The main window on a catalog
// of the test's own, against the test server and one 50 ms away.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/catalog_window.h"
#include "catalog/catalog_rules.h"
#include "catalog/http_get.h"
#include "catalog/item_list.h"
#include "catalog/picture_fetch.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/program_files.h"
#include "tests/support/gui_driver.h"

namespace catalog {
namespace {

class PictureTest : public test::CatalogWindowTest {
protected:
    void TearDown() override {
        WaitForPicturesIdle(20000);  // nothing of this test's reaches the next one
        CatalogWindowTest::TearDown();
    }
    static std::wstring PictureFile(const std::wstring& title) {
        return IconFilePath(sys::WorkDirectory(), title);
    }
    static void ForgetPicture(const std::wstring& title) {
        DeleteFileW(PictureFile(title).c_str());
        DeleteFileW(PictureValidatorsPath(PictureFile(title)).c_str());
    }
    // The picture the row of that title shows, in either mode.
    static std::string Shown(int mode, int row, const std::wstring& title) {
        if (mode == 1) return *app::State().itemListBox.RowAt(row)->icon;
        return *MultiTaskRowPicture(title);
    }
    // The pixels of a row's picture as the list shows them now.
    std::vector<COLORREF> PictureArea(int mode, int row) {
        HWND list = Form().Get(mode == 1 ? app::kItemListBox : app::kItemListView);
        RECT r = {};
        if (mode == 1) {
            SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
            r.right = r.left + 60;
        } else {
            r.left = LVIR_ICON;
            SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        }
        test::Capture shown = test::CaptureClient(list);
        std::vector<COLORREF> area;
        for (int y = r.top; y < r.bottom && y < shown.height; ++y)
            for (int x = r.left; x < r.right && x < shown.width; ++x) area.push_back(shown.at(x, y));
        return area;
    }
    // "<requests> <bytes sent>" the server counted under the tag.
    static std::string Counted(const std::wstring& tag) {
        std::string counts = HttpGet(test::ServerUrl() + L"/count/" + tag);
        return counts.substr(0, counts.find(' ', counts.find(' ') + 1));
    }
};

// A server 50 ms away that holds every picture back for a while longer: the rows are
// listed at once with the default picture, and each row shows its own picture once
// it has come, drawn without anything else asking for it.
TEST_F(PictureTest, RowsComeAtOnceAndEachPictureIsDrawnWhenItArrives) {
    const int kItems = 12;
    std::string editor = test::ReadFileBytes(test::FixturePath(L"demo\\editor.png"));
    std::string standard = form::ResourceBytes(IDR_ICON_DEFAULT);
    ASSERT_FALSE(test::FarServerUrl().empty());
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "single-download mode" : "multi-task mode");
        std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=图标\r\n";
        for (int i = 0; i < kItems; ++i) {
            std::wstring title = L"远处的图标 " + std::to_wstring(i);
            ForgetPicture(title);
            text += L"[" + title +
                    L"]\r\nType=图标\r\nSoftUrl=http://127.0.0.1:1/x\r\nICONUrl={FAR}/fixtures/demo/"
                    L"editor.png?delay=1500&n=" +
                    std::to_wstring(mode * 100 + i) + L"\r\n";
        }
        Open(text, mode);
        ASSERT_EQ(app::ListedRowCount(), kItems);
        EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
        RedrawWindow(Form().Get(mode == 1 ? app::kItemListBox : app::kItemListView), nullptr, nullptr,
                     RDW_UPDATENOW);
        std::vector<COLORREF> before = PictureArea(mode, 0);
        for (int i = 0; i < kItems; ++i) {
            std::wstring title = L"远处的图标 " + std::to_wstring(i);
            EXPECT_EQ(Shown(mode, i, title), standard) << i << ": listed before its picture came";
            EXPECT_EQ(GetFileAttributesW(PictureFile(title).c_str()), INVALID_FILE_ATTRIBUTES);
        }

        ASSERT_TRUE(WaitForPicturesIdle(20000));
        test::Pump(100);
        for (int i = 0; i < kItems; ++i) {
            std::wstring title = L"远处的图标 " + std::to_wstring(i);
            EXPECT_EQ(Shown(mode, i, title), editor) << i;
            EXPECT_EQ(test::ReadFileBytes(PictureFile(title)), editor) << i;
        }
        std::vector<COLORREF> arrived = PictureArea(mode, 0);
        EXPECT_NE(arrived, before) << "the row was not drawn again when its picture came";
        HWND list = Form().Get(mode == 1 ? app::kItemListBox : app::kItemListView);
        RedrawWindow(list, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(PictureArea(mode, 0), arrived) << "what was drawn is not what a fresh paint shows";
        TearDown();
    }
}

// A picture kept from before shows at once (the server takes a second to answer) and
// is asked again with its validators:
// the server's 304 keeps the file, and a picture changed on the server replaces it.
// Within a window's catalog each picture is asked once.
TEST_F(PictureTest, AKeptPictureIsAskedAgainOnlyForAChange) {
    const std::wstring title = L"会换图标的条目";
    std::string first = test::ReadFileBytes(test::FixturePath(L"demo\\editor.png"));
    std::string changed = form::ResourceBytes(IDR_ICON_10);
    ASSERT_NE(first.size(), changed.size());  // another size: another ETag
    ForgetPicture(title);
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\changing-picture.png", first));
    std::wstring tag = L"changing-picture-" + std::to_wstring(GetTickCount());
    std::wstring catalog = L"[Config]\r\nstate=1\r\n[Type]\r\n1=甲\r\n2=乙\r\n[" + title +
                           L"]\r\nType=甲\r\nSoftUrl=http://127.0.0.1:1/x\r\n"
                           L"ICONUrl={SERVER}/run/drive_d/changing-picture.png?delay=1000&tag=" +
                           tag + L"\r\n[乙的条目]\r\nType=乙\r\nSoftUrl=http://127.0.0.1:1/y\r\n";
    auto bytesOf = [](size_t n) { return std::to_string(n); };

    Open(catalog);
    ASSERT_TRUE(WaitForPicturesIdle(20000));
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, first);
    EXPECT_EQ(test::ReadFileBytes(PictureFile(title)), first);
    EXPECT_EQ(Counted(tag), "1 " + bytesOf(first.size()));
    // Listed again in the same window: not asked again.
    ASSERT_TRUE(app::PickCategory(1));
    ASSERT_TRUE(app::PickCategory(0));
    ASSERT_TRUE(WaitForPicturesIdle(20000));
    EXPECT_EQ(Counted(tag), "1 " + bytesOf(first.size()));
    TearDown();

    // The next start: the kept picture at once, and a 304 that keeps it.
    Open(catalog);
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, first);
    ASSERT_TRUE(WaitForPicturesIdle(20000));
    EXPECT_EQ(Counted(tag), "2 " + bytesOf(first.size())) << "asked without validators, or sent again";
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, first);
    EXPECT_EQ(test::ReadFileBytes(PictureFile(title)), first);
    TearDown();

    // The publisher changes the picture: the kept one shows until the new one has come.
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\changing-picture.png", changed));
    Open(catalog);
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, first);
    ASSERT_TRUE(WaitForPicturesIdle(20000));
    test::Pump(50);
    EXPECT_EQ(Counted(tag), "3 " + bytesOf(first.size() + changed.size()));
    EXPECT_EQ(*app::State().itemListBox.RowAt(0)->icon, changed);
    EXPECT_EQ(test::ReadFileBytes(PictureFile(title)), changed);
    DeleteFileW(L"D:\\changing-picture.png");
}

// A category picked while the pictures of the one before still come is listed at once,
// and the pictures nobody needs any more are abandoned: never kept, never shown.
TEST_F(PictureTest, ANewerCategoryAbandonsThePicturesOfTheOneBefore) {
    ForgetPicture(L"慢图片");
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=甲\r\n2=乙\r\n3=丙\r\n"
        L"[慢图片]\r\nType=乙\r\nICONUrl={SERVER}/gen/10?delay=1500\r\nSoftUrl=http://127.0.0.1:1/x\r\n"
        L"[丙的条目]\r\nType=丙\r\nSoftUrl=http://127.0.0.1:1/y\r\n");
    ASSERT_TRUE(app::PickCategory(1));
    ASSERT_EQ(app::ListedRowCount(), 1);  // 乙, before its picture came
    ASSERT_TRUE(app::PickCategory(2));
    ASSERT_TRUE(WaitForPicturesIdle(20000));
    test::Pump(2000);  // longer than the picture would have taken
    EXPECT_EQ(Form().Tree(app::kCategoryTree).SelectedText(), L"丙");
    EXPECT_EQ(app::State().itemListBox.RowAt(0)->title, L"丙的条目");
    EXPECT_EQ(GetFileAttributesW(PictureFile(L"慢图片").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace catalog
