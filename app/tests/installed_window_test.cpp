// What is installed, as the main window shows it: the state on every row in both modes
// and to screen readers, "全选可更新" across categories, and "检查更新" looking again.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/catalog_window.h"
#include "tests/support/gui_driver.h"
#include "tests/support/uninstall_entry.h"

namespace app {
namespace {

// Two categories; 甲 and 丁 have updates, 乙 is current, 丙 and 戊 are not installed.
const wchar_t kCatalog[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=软件\r\n2=工具\r\n"
    L"[甲]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/a.exe\r\nFile=a.exe\r\nVersion=1.10\r\n"
    L"Installed=KorvelWindowA\r\ndescribe=第一个\r\n"
    L"[乙]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/b.exe\r\nFile=b.exe\r\nVersion=2.0.0\r\n"
    L"Installed=name:Korvel 窗口 B*\r\n"
    L"[丙]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/c.exe\r\nFile=c.exe\r\nVersion=1\r\n"
    L"Installed=KorvelWindowLater\r\n"
    L"[丁]\r\nType=工具\r\nSoftUrl=http://127.0.0.1:1/d.exe\r\nFile=d.exe\r\nVersion=1.2.3\r\n"
    L"Installed=name:korvel 窗口 d\r\n"
    L"[戊]\r\nType=工具\r\nSoftUrl=http://127.0.0.1:1/e.exe\r\nFile=e.exe\r\n";

// "状态", after the columns the multi-task list always had.
const int kStateColumn = 5;

// Members are constructed before each test body runs, so these three uninstall entries exist
// before any Open reads the catalog. 丙's entry, KorvelWindowLater, is left out here, so 丙 starts
// out not installed.
class InstalledWindowTest : public test::CatalogWindowTest {
protected:
    // The tests expect 甲 to be updatable here, so the catalog's 1.10 must count as newer than this
    // 1.9, even though "1.10" sorts before "1.9" as text.
    test::UninstallEntry a_{L"KorvelWindowA", L"Korvel 窗口 A", L"1.9"};
    // This is found through the catalog's pattern "name:Korvel 窗口 B*". Against the catalog's 2.0.0
    // it is expected to show as "已安装 2.0", so a missing trailing version part counts as equal.
    test::UninstallEntry b_{L"KorvelWindowB", L"Korvel 窗口 B 2.0", L"2.0"};
    // The catalog names this "name:korvel 窗口 d" in other letter case, yet the tests expect a
    // match. Against 1.2.3, this 1.2.3-beta is expected to be updatable.
    test::UninstallEntry d_{L"KorvelWindowD", L"Korvel 窗口 D", L"1.2.3-beta"};

    // Reads the state text from whichever list the current mode shows. In multi mode that is
    // column kStateColumn of the list view; otherwise it is each list box row's state, counted
    // until RowAt returns null. An empty string stands for an item that is not installed.
    std::vector<std::wstring> ShownStates() {
        std::vector<std::wstring> states;
        if (State().uiMode == kUiModeMulti) {
            form::ListView list = Form().List(kItemListView);
            for (int i = 0; i < list.RowCount(); ++i) states.push_back(list.Text(i, kStateColumn));
        } else {
            for (int i = 0; State().itemListBox.RowAt(i); ++i)
                states.push_back(State().itemListBox.RowAt(i)->state);
        }
        return states;
    }
    // Reads only the multi-task list view, so its result means something in multi mode alone.
    std::vector<bool> Ticks() {
        form::ListView list = Form().List(kItemListView);
        std::vector<bool> ticks;
        for (int i = 0; i < list.RowCount(); ++i) ticks.push_back(list.IsChecked(i));
        return ticks;
    }
    void ClickCheckBox(const wchar_t* name) {
        // BM_CLICK drives the box as a user's click would, so the window's own click handling
        // runs. The pump then lets any follow-up messages be handled before the test reads the
        // ticks.
        SendMessageW(Form().Get(name), BM_CLICK, 0, 0);
        test::Pump(20);
    }
    // An ASSERT in a helper returns only from the helper. The 50 ms pump gives the newly picked
    // category time to list its rows.
    void ChooseCategory(int index) {
        ASSERT_TRUE(PickCategory(index));
        test::Pump(50);
    }
};

// Returns the accessible description that a screen reader would read for one row of a list window.
// Accessible children are numbered from 1, because CHILDID_SELF is 0, so row 1 is 甲 and row 2 is
// 乙. Returns "(no object)" when the window gives no accessible object, and an empty string when
// the row or its description is not available.
std::wstring RowDescription(HWND list, long row) {
    IAccessible* object = nullptr;
    if (AccessibleObjectFromWindow(list, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object)) !=
        S_OK)
        return L"(no object)";
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = row;
    std::wstring text;
    IDispatch* dispatch = nullptr;
    IAccessible* child = nullptr;
    // Both the status and the returned pointer are checked before the child is queried for
    // IAccessible.
    if (object->get_accChild(id, &dispatch) == S_OK && dispatch &&
        dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child)) == S_OK) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR description = nullptr;
        if (child->get_accDescription(self, &description) == S_OK && description) {
            // SysStringLen gives the length of the BSTR. The caller owns the string, so it is
            // freed right after the copy.
            text.assign(description, SysStringLen(description));
            SysFreeString(description);
        }
        child->Release();
    }
    // The dispatch is released on its own, since it can be set even when QueryInterface fails.
    if (dispatch) dispatch->Release();
    object->Release();
    return text;
}

TEST_F(InstalledWindowTest, EveryRowShowsItsStateInBothModesAndToScreenReaders) {
    const std::vector<std::wstring> first = {L"可更新 1.9 → 1.10", L"已安装 2.0", L""};
    Open(kCatalog, 1);
    EXPECT_EQ(ShownStates(), first);
    EXPECT_TRUE(State().itemListBox.RowAt(0)->updatable);
    EXPECT_FALSE(State().itemListBox.RowAt(1)->updatable);
    // rfind with position 0 can only match at the start, so comparing the result with 0 tests for
    // a prefix. The state text comes before the item's describe text, separated by a full-width
    // comma.
    EXPECT_EQ(RowDescription(Form().Get(kItemListBox), 1).rfind(L"可更新 1.9 → 1.10，第一个", 0), 0u)
        << "the state comes first";
    ChooseCategory(1);
    // Category 1 is 工具, which holds 丁 (updatable) and 戊 (not installed).
    EXPECT_EQ(ShownStates(), (std::vector<std::wstring>{L"可更新 1.2.3-beta → 1.2.3", L""}));

    Open(kCatalog, 2);
    EXPECT_EQ(ShownStates(), first);
    // In multi mode the description names each column before its value, so 乙's row carries the
    // header "状态" followed by the state.
    EXPECT_NE(RowDescription(Form().Get(kItemListView), 2).find(L"状态 已安装 2.0"), std::wstring::npos);
}

// 乙 is ticked by hand first. "全选可更新" must then tick 甲 here and 丁 in the other category, which has
// not been shown yet. When it is cleared, only the items with an update lose their ticks.
TEST_F(InstalledWindowTest, SelectUpdatableTicksExactlyTheItemsWithAnUpdateInEveryCategory) {
    Open(kCatalog, 2);
    Form().List(kItemListView).SetChecked(1, true);  // 乙, by hand
    ClickCheckBox(kSelectUpdatableCheckBox);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, false}));
    ChooseCategory(1);
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(State().mainView.TickedTitles(), (std::vector<std::wstring>{L"甲", L"乙", L"丁"}));

    ChooseCategory(0);
    ClickCheckBox(kSelectUpdatableCheckBox);  // cleared: the items with an update lose their ticks
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false})) << "a tick given by hand stays";
    EXPECT_EQ(State().mainView.TickedTitles(), std::vector<std::wstring>{L"乙"});
}

// The later entry appears only after Open has looked. Re-picking a category reuses the earlier
// look, while "检查更新" looks again; 0.9 against the catalog's 1 then counts as an update.
TEST_F(InstalledWindowTest, CheckUpdatesLooksAgainAtWhatIsInstalled) {
    Open(kCatalog, 1);
    ASSERT_EQ(ShownStates()[2], L"");
    test::UninstallEntry later(L"KorvelWindowLater", L"Korvel 窗口 C", L"0.9");
    ChooseCategory(1);
    ChooseCategory(0);
    EXPECT_EQ(ShownStates()[2], L"") << "a category picked again shows the same look";
    OnMenuCommand({kMenuCheckUpdates});
    test::Pump(50);
    EXPECT_EQ(ShownStates(),
              (std::vector<std::wstring>{L"可更新 1.9 → 1.10", L"已安装 2.0", L"可更新 0.9 → 1"}));
}

// The tree's "可更新 (n)" lists what has an update, across categories, and follows each look.
TEST_F(InstalledWindowTest, TheTreeListsTheUpdatesAcrossCategories) {
    // Single mode shows no "可更新" node. Multi mode adds it as tree index 2, with the count of
    // updatable items across all categories: 甲 and 丁 give (2).
    Open(kCatalog, 1);
    EXPECT_EQ(Form().Tree(kCategoryTree).Texts(), (std::vector<std::wstring>{L"软件", L"工具"}))
        << "single-download mode lists categories only";
    Open(kCatalog, 2);
    form::TreeView tree = Form().Tree(kCategoryTree);
    EXPECT_EQ(tree.Texts(), (std::vector<std::wstring>{L"软件", L"工具", L"可更新 (2)"}));
    ChooseCategory(2);
    EXPECT_EQ(ShownStates(), (std::vector<std::wstring>{L"可更新 1.9 → 1.10", L"可更新 1.2.3-beta → 1.2.3"}));

    {
        // These entries last only until the end of the inner block. Raising A to 1.10 leaves one
        // update, and the node stays selected. Once D also reaches 1.2.3 the node is removed, the
        // selection falls back to 软件, and its rows now show 甲 as installed.
        test::UninstallEntry current(L"KorvelWindowA", L"Korvel 窗口 A", L"1.10");
        OnMenuCommand({kMenuCheckUpdates});
        test::Pump(50);
        EXPECT_EQ(tree.Texts().back(), L"可更新 (1)");
        EXPECT_EQ(tree.SelectedText(), L"可更新 (1)") << "still chosen";
        EXPECT_EQ(ShownStates(), std::vector<std::wstring>{L"可更新 1.2.3-beta → 1.2.3"});
        test::UninstallEntry currentToo(L"KorvelWindowD", L"Korvel 窗口 D", L"1.2.3");
        OnMenuCommand({kMenuCheckUpdates});
        test::Pump(50);
        EXPECT_EQ(tree.Texts(), (std::vector<std::wstring>{L"软件", L"工具"})) << "no updates left";
        EXPECT_EQ(tree.SelectedText(), L"软件");
        EXPECT_EQ(ShownStates(), (std::vector<std::wstring>{L"已安装 1.10", L"已安装 2.0", L""}));
    }
}

}  // namespace
}  // namespace app
