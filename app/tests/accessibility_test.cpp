// The main window as a screen reader finds it: the objects AccessibleObjectFromWindow
// gives for the item lists and the picture buttons, what they are called, what their
// default actions do, and the events that tell a reader where the keyboard went.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/messages.h"
#include "form/message_loop.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

// An interface pointer released at the end of its scope.
template <typename T>
class Held {
public:
    Held() = default;
    explicit Held(T* p) : p_(p) {}
    // Because a move constructor is declared, copying is deleted. A Held can be returned from a
    // function, but there is never a second owner to Release twice.
    Held(Held&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Held() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Gives the slot for COM out-parameters. The callers use it only on an empty Held, whose
    // pointer holds nothing to release.
    T** out() { return &p_; }

private:
    T* p_ = nullptr;
};

// CHILDID_SELF as a VT_I4 asks an object about itself rather than one of its children.
VARIANT Self() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = CHILDID_SELF;
    return v;
}

Held<IAccessible> ObjectOf(HWND window) {
    Held<IAccessible> object;
    // The result is ignored. On failure the pointer stays null, which the tests check through
    // get().
    AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(object.out()));
    return object;
}

// Child n (from 1) as an object of its own.
Held<IAccessible> ChildOf(IAccessible* parent, long n) {
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = n;
    Held<IDispatch> dispatch;
    Held<IAccessible> child;
    // Only S_OK with a non-null dispatch yields an object. A child given only as a plain element
    // leaves the result empty, and RowsSeen relies on that.
    if (parent->get_accChild(id, dispatch.out()) == S_OK && dispatch.get())
        dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(child.out()));
    return child;
}

std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object) {
    BSTR text = nullptr;
    // A failed call or a null BSTR gives an empty string, which never equals an expected name.
    if ((object->*get)(Self(), &text) != S_OK || !text) return {};
    std::wstring s(text, SysStringLen(text));
    SysFreeString(text);
    return s;
}
std::wstring Name(IAccessible* o) {
    return Text(&IAccessible::get_accName, o);
}
std::wstring Description(IAccessible* o) {
    return Text(&IAccessible::get_accDescription, o);
}
std::wstring Value(IAccessible* o) {
    return Text(&IAccessible::get_accValue, o);
}
std::wstring DefaultAction(IAccessible* o) {
    return Text(&IAccessible::get_accDefaultAction, o);
}

long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object) {
    VARIANT v;
    VariantInit(&v);
    // -1 stands for "no answer", so a failed call fails a comparison against a real role.
    if ((object->*get)(Self(), &v) != S_OK || v.vt != VT_I4) return -1;
    return v.lVal;
}
long Role(IAccessible* o) {
    return Number(&IAccessible::get_accRole, o);
}
long State(IAccessible* o) {
    return Number(&IAccessible::get_accState, o);
}

long ChildCount(IAccessible* o) {
    long n = -1;
    // n stays -1 when the call writes nothing.
    o->get_accChildCount(&n);
    return n;
}

// The events raised for a window of this process while it is watched.
class EventWatch {
public:
    EventWatch() {
        // Because watch_ is static, only one watch may exist at a time. The range from focus to
        // value change includes selection events. Out-of-context callbacks arrive as messages on
        // this thread, which is why the tests pump after each action.
        watch_ = this;
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, Note,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~EventWatch() {
        UnhookWinEvent(hook_);
        watch_ = nullptr;
    }
    struct Event {
        DWORD event;
        HWND window;
        LONG object, child;
        bool operator==(const Event& o) const {
            return event == o.event && window == o.window && object == o.object && child == o.child;
        }
    };
    bool Saw(const Event& e) const {
        for (const Event& seen : seen_)
            if (seen == e) return true;
        return false;
    }
    void Forget() { seen_.clear(); }

private:
    static void CALLBACK Note(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                              DWORD) {
        // Callbacks that arrive after the destructor find watch_ null and are dropped.
        if (watch_) watch_->seen_.push_back({event, window, object, child});
    }
    inline static EventWatch* watch_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Event> seen_;
};

class AccessibilityTest : public DownloadWindowTest {
protected:
    // Two items with an address and one without, in one category; one item in another.
    void OpenCatalog(int uiMode) {
        // The targets are removed first, so the existence checks later on see only this test's
        // downloads.
        for (const wchar_t* file : {L"acc-a.bin", L"acc-b.bin"}) Remove(Target(file));
        // Category T holds three items, one of which, 说明, has no SoftUrl. Category U holds one
        // item, 丙软件.
        Open(
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n2=U\r\n"
            L"[甲软件]\r\nType=T\r\nSoftUrl={SERVER}/gen/2000\r\nFile=acc-a.bin\r\ndescribe=第一个\r\n"
            L"Time=2026-01-02\r\nBit=2KB\r\n"
            L"[乙软件]\r\nType=T\r\nSoftUrl={SERVER}/gen/3000\r\nFile=acc-b.bin\r\ndescribe=第二个\r\n"
            L"Time=2026-03-04\r\nBit=3KB\r\n"
            L"[说明]\r\nType=T\r\ndescribe=没有地址\r\n"
            L"[丙软件]\r\nType=U\r\nSoftUrl={SERVER}/gen/10\r\nFile=acc-c.bin\r\nTime=2026-05-06\r\n",
            uiMode);
        // Keys posted by Press reach the window only while it is in the foreground.
        SetForegroundWindow(Form().Handle());
        test::Pump(100);
    }
    static void Press(WPARAM key) {
        test::PostKey(key);
        form::ProcessPendingEvents();
        test::Pump(20);  // the events come as messages
    }
};

TEST_F(AccessibilityTest, TheItemListNamesItsRowsAndTheirButtons) {
    // Mode 1 shows the owner-drawn list box; mode 2 shows the list view.
    OpenCatalog(1);
    Held<IAccessible> list = ObjectOf(Form().Get(app::kItemListBox));
    ASSERT_TRUE(list.get());
    EXPECT_EQ(Role(list.get()), ROLE_SYSTEM_LIST);
    // Only the first category, T, is listed, so there are three rows.
    ASSERT_EQ(ChildCount(list.get()), 3);
    const wchar_t* titles[] = {L"甲软件", L"乙软件", L"说明"};
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        Held<IAccessible> row = ChildOf(list.get(), n);
        ASSERT_TRUE(row.get());
        EXPECT_EQ(Role(row.get()), ROLE_SYSTEM_LISTITEM);
        EXPECT_EQ(Name(row.get()), titles[n - 1]);
        EXPECT_TRUE(State(row.get()) & STATE_SYSTEM_SELECTABLE);
        std::wstring description = Description(row.get());
        // A row's description carries its describe= text.
        EXPECT_NE(description.find(n == 3   ? L"没有地址"
                                   : n == 1 ? L"第一个"
                                            : L"第二个"),
                  std::wstring::npos)
            << description;
        if (n == 3) {  // no address: no button
            EXPECT_EQ(ChildCount(row.get()), 0);
            continue;
        }
        ASSERT_EQ(ChildCount(row.get()), 1);
        Held<IAccessible> button = ChildOf(row.get(), 1);
        ASSERT_TRUE(button.get());
        EXPECT_EQ(Role(button.get()), ROLE_SYSTEM_PUSHBUTTON);
        EXPECT_EQ(Name(button.get()), std::wstring(L"下载 ") + titles[n - 1]);
        EXPECT_EQ(DefaultAction(button.get()), L"下载");
    }

    // The button's default action downloads its item.
    Held<IAccessible> second = ChildOf(list.get(), 2);
    Held<IAccessible> button = ChildOf(second.get(), 1);
    // The completion message box is answered with OK. Waiting up to 60 s for it covers the whole
    // download.
    test::MessageBoxAnswerer ok(IDOK);
    ASSERT_EQ(button->accDoDefaultAction(Self()), S_OK);
    ASSERT_TRUE(ok.WaitForCount(1, 60000));
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"乙软件")});
    EXPECT_TRUE(test::ReadFileBytes(Target(L"acc-b.bin")) == Generated(3000));
    // Only the pressed row's item was downloaded.
    EXPECT_FALSE(Exists(Target(L"acc-a.bin")));

    // A list filled again has other rows: the objects of the old ones say they are gone.
    app::State().itemListBox.Clear();
    // After Clear, an object held for an old row answers RPC_E_DISCONNECTED instead of acting.
    EXPECT_EQ(button->accDoDefaultAction(Self()), RPC_E_DISCONNECTED);
    EXPECT_EQ(ChildCount(list.get()), 0);
}

// What a screen reader finds of each row of a list: child n as an object of its own,
// or, where Windows' own object gives its rows as plain children, through the list.
struct RowSeen {
    std::wstring name;
    long role = -1;
    bool checked = false;
    std::wstring description;
    bool operator==(const RowSeen& o) const {
        // description is left out because the list's own child elements may give none.
        return name == o.name && role == o.role && checked == o.checked;
    }
};

std::vector<RowSeen> RowsSeen(HWND window) {
    std::vector<RowSeen> rows;
    Held<IAccessible> list = ObjectOf(window);
    if (!list.get()) return rows;
    for (long n = 1; n <= ChildCount(list.get()); ++n) {
        RowSeen seen;
        // Child n is read as an object of its own when one is given. Otherwise its name, role and
        // state are asked of the list, with n as the child id.
        if (Held<IAccessible> row = ChildOf(list.get(), n); row.get()) {
            seen = {Name(row.get()), Role(row.get()), (State(row.get()) & STATE_SYSTEM_CHECKED) != 0,
                    Description(row.get())};
        } else {
            VARIANT id, v;
            VariantInit(&id);
            id.vt = VT_I4;
            id.lVal = n;
            BSTR name = nullptr;
            if (list->get_accName(id, &name) == S_OK && name) seen.name = name;
            SysFreeString(name);
            VariantInit(&v);
            if (list->get_accRole(id, &v) == S_OK && v.vt == VT_I4) seen.role = v.lVal;
            VariantInit(&v);
            if (list->get_accState(id, &v) == S_OK && v.vt == VT_I4)
                seen.checked = v.lVal & STATE_SYSTEM_CHECKED;
        }
        rows.push_back(seen);
    }
    return rows;
}

// Every row has its title and role, however many rows the list shows: a category of
// three, a category of one, a search that finds one.
TEST_F(AccessibilityTest, TheMultiTaskListNamesItsRowsByTheirTitles) {
    OpenCatalog(2);
    form::ListView view = Form().List(app::kItemListView);
    // The first column answers with the title, as screen readers ask it.
    ASSERT_EQ(view.RowCount(), 3);
    EXPECT_EQ(view.Text(0, 0), L"甲软件");
    // Row 1 is ticked before reading, so the checked state of each row is compared too.
    view.SetChecked(1, true);
    HWND list = view.Handle();
    const long kItem = ROLE_SYSTEM_LISTITEM;
    std::vector<RowSeen> rows = RowsSeen(list);
    EXPECT_EQ(rows, (std::vector<RowSeen>{
                        {L"甲软件", kItem, false}, {L"乙软件", kItem, true}, {L"说明", kItem, false}}));
    // Windows' own rows may have no description, so dates are checked only when one is given.
    if (rows.size() == 3u && !rows[0].description.empty()) {  // our own rows describe their columns
        EXPECT_NE(rows[0].description.find(L"2026-01-02"), std::wstring::npos);
        EXPECT_NE(rows[1].description.find(L"2026-03-04"), std::wstring::npos);
    }

    // Index 1 is category U, whose one row is 丙软件.
    ASSERT_TRUE(app::PickCategory(1));
    test::Pump(50);
    EXPECT_EQ(RowsSeen(list), (std::vector<RowSeen>{{L"丙软件", kItem, false}}));

    Form().SetText(app::kSearchBox, L"乙软");
    test::Pump(400);
    ASSERT_EQ(view.RowCount(), 1);
    // The search leaves one row, and it is still ticked, because a tick belongs to the item's
    // title and not to the list shown.
    EXPECT_EQ(RowsSeen(list), (std::vector<RowSeen>{{L"乙软件", kItem, true}}));
}

TEST_F(AccessibilityTest, PictureButtonsArePushButtonsNamedByWhatTheyDo) {
    OpenCatalog(2);
    struct Case {
        const wchar_t* control;
        const wchar_t* name;
    } cases[] = {
        {app::kMenuButton, L"菜单"},
        {app::kMinimizeButton, L"最小化"},
        {app::kCloseButton, L"关闭"},
        {app::kCancelButton, L"取消下载"},
        {app::kDownloadTickedButton, L"下载选中软件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<IAccessible> button = ObjectOf(Form().Get(c.control));
        ASSERT_TRUE(button.get());
        EXPECT_EQ(Name(button.get()), c.name);
        EXPECT_EQ(Role(button.get()), ROLE_SYSTEM_PUSHBUTTON);
        // Every picture button offers "按下" as its default action.
        EXPECT_EQ(DefaultAction(button.get()), L"按下");
        EXPECT_TRUE(State(button.get()) & STATE_SYSTEM_FOCUSABLE);
    }
    // Its default action presses it.
    Held<IAccessible> minimize = ObjectOf(Form().Get(app::kMinimizeButton));
    ASSERT_EQ(minimize->accDoDefaultAction(Self()), S_OK);
    EXPECT_TRUE(test::WaitUntil([&] { return IsIconic(Form().Handle()) != FALSE; }, 2000));
    // The window is restored so that later tests find it shown.
    ShowWindow(Form().Handle(), SW_RESTORE);
}

TEST_F(AccessibilityTest, ReadersHearOfTheFocusedRowAndOfProgress) {
    // Both modes are checked, with the window torn down between them before it is opened again.
    for (int uiMode : {1, 2}) {
        SCOPED_TRACE(uiMode);
        OpenCatalog(uiMode);
        HWND list = Form().Get(uiMode == 1 ? app::kItemListBox : app::kItemListView);
        EventWatch events;
        SetFocus(list);
        test::Pump(20);
        // Events raised by SetFocus are dropped, so only those of the Down press are checked.
        events.Forget();
        Press(VK_DOWN);  // to the second row
        // Child ids count from 1, so child 2 is the second row.
        EXPECT_TRUE(events.Saw({EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, 2}));
        EXPECT_TRUE(events.Saw({EVENT_OBJECT_SELECTION, list, OBJID_CLIENT, 2}));
        Held<IAccessible> object = ObjectOf(list);
        VARIANT focused;
        VariantInit(&focused);
        ASSERT_EQ(object->get_accFocus(&focused), S_OK) << Form().NameOf(GetFocus());
        // get_accFocus must hand back the focused row as an object, not as a bare child id.
        ASSERT_EQ(focused.vt, VT_DISPATCH) << focused.vt << " " << focused.lVal;
        Held<IAccessible> row;
        if (focused.vt == VT_DISPATCH)
            focused.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(row.out()));
        // This releases the variant's dispatch. The row keeps the reference that QueryInterface
        // took.
        VariantClear(&focused);
        ASSERT_TRUE(row.get());
        EXPECT_EQ(Name(row.get()), L"乙软件");
        EXPECT_TRUE(State(row.get()) & STATE_SYSTEM_FOCUSED);
        TearDown();
    }

    OpenCatalog(1);
    HWND bar = Form().Get(app::kBarFrame);
    EventWatch events;
    app::State().mainView.SetProgressBar(42);
    test::Pump(20);
    // Setting the bar must raise a value change on the bar frame itself, not on a child.
    EXPECT_TRUE(events.Saw({EVENT_OBJECT_VALUECHANGE, bar, OBJID_CLIENT, CHILDID_SELF}));
    Held<IAccessible> progress = ObjectOf(bar);
    ASSERT_TRUE(progress.get());
    EXPECT_EQ(Role(progress.get()), ROLE_SYSTEM_PROGRESSBAR);
    // The value is read back as the percent followed by "%".
    EXPECT_EQ(Value(progress.get()), L"42%");
}

}  // namespace
}  // namespace download
