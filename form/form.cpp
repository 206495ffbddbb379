/*
 * Builds a top-level window from a table of ControlSpecs and routes what happens in it to handlers
 * bound by control name. Create makes each entry as a Windows control or a program widget, keeping
 * its designed 96-DPI bounds, and splits a tab control's caption into page windows that hold that
 * page's controls. WndProc passes messages to HandleMessage, which reflects a control's notices
 * back to it and then fires typed events; Raises checks kind against type on both binding and
 * firing. Layout is rescaled from the designed bounds when the DPI changes, and flows, delayed
 * functions and cross-thread calls run on the UI thread through the form's own messages.
 */
#include "form/form.h"

#include <commctrl.h>

#include "form/accessible.h"
#include "form/dpi.h"
#include "form/fonts.h"
#include "form/guarded.h"
#include "form/message_box.h"
#include "form/message_loop.h"
#include "form/subclass.h"
#include "form/widget.h"
#include "sys/gbk.h"
#include "sys/gdi.h"
#include "sys/programming_error.h"

namespace form {

namespace {

const wchar_t kFormClass[] = L"KorvelQuillboxForm";
// The form's two timers: kFormTimer drives Tick events at the period set by SetTimerPeriod, and
// kLaterTimer runs the function given to After.
const UINT_PTR kFormTimer = 1;
const UINT_PTR kLaterTimer = 2;
// Controls take ids from here upward, one per table entry in order; page windows get id 0.
const int kFirstControlId = 1000;
#ifndef WM_DPICHANGED
const UINT WM_DPICHANGED = 0x02E0;  // Windows 8.1 and later
#endif
const int kSystemControlFontPx = 12;

void RegisterFormClass(WNDPROC proc) {
    // done is set once registration has been attempted and is never reset, so later forms reuse
    // the class with the first window procedure passed in.
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    done = true;
}

// Splits at each '|': "General|Advanced" gives two pages, a caption with no '|' gives one, and an
// empty or null caption gives one page with empty text. Once no '|' remains, find gives npos and
// substr takes the rest.
std::vector<std::wstring> SplitPages(const wchar_t* caption) {
    std::vector<std::wstring> pages;
    std::wstring all = caption ? caption : L"";
    size_t start = 0;
    for (;;) {
        size_t bar = all.find(L'|', start);
        pages.push_back(all.substr(start, bar - start));
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    return pages;
}

// Three kinds are the program's own widgets; every other kind is a Windows control made by
// CreateSystemControl.
bool IsSystemControl(Kind kind) {
    return kind != Kind::TransparentLabel && kind != Kind::PictureButton && kind != Kind::PictureBox;
}

// The typed text keeps clear of the search field's border.
void SetSearchMargins(HWND box, int dpi) {
    // At 144 DPI the designed margin of 4 becomes 6 pixels.
    int margin = Scale(4, dpi);
    SendMessageW(box, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
}

// The limit of typing binds neither WM_SETTEXT nor another program that sends it: the
// text is cut to the limit before the search box takes it.
class SearchBoxLimit final : public SubclassOf<SearchBoxLimit> {
    // wcsnlen reads at most one unit past the limit, which is enough to tell that the text is too
    // long. Were the limit 4, "abc" followed by a surrogate pair would be cut to "abc" plus a high
    // surrogate, and that lone half is dropped, leaving "abc".
    LRESULT OnMessage(HWND box, UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_SETTEXT && lp) {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(lp);
            std::wstring cut(text, wcsnlen(text, kSearchBoxLimit + 1));
            if (cut.size() > size_t(kSearchBoxLimit)) {
                cut.resize(kSearchBoxLimit);
                if (cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();  // no half character
                return Pass(box, msg, wp, reinterpret_cast<LPARAM>(cut.c_str()));
            }
        }
        return Pass(box, msg, wp, lp);
    }
};

// Returns null for the widget kinds, which Create makes with CreateWidget instead. Each control
// made here gets the UI font scaled to the form's DPI.
HWND CreateSystemControl(Kind kind, HWND parent, int id, const RECT& b, const wchar_t* caption, int dpi) {
    const wchar_t* cls = nullptr;
    DWORD style = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    // The tab control's pages and the hidden output box are no stops of the Tab key.
    if (kind == Kind::TabControl || kind == Kind::EditBox) style &= ~WS_TABSTOP;
    switch (kind) {
        case Kind::TreeView:
            cls = WC_TREEVIEWW;
            style |= TVS_SHOWSELALWAYS | TVS_FULLROWSELECT | TVS_HASBUTTONS | TVS_LINESATROOT;
            break;
        case Kind::ListBox:
            cls = L"LISTBOX";
            style |= LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
            break;
        case Kind::ListView:
            cls = WC_LISTVIEWW;
            style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
            break;
        case Kind::CheckBox:
            cls = L"BUTTON";
            style |= BS_AUTOCHECKBOX;
            break;
        case Kind::EditBox:
            cls = L"EDIT";
            style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
            break;
        case Kind::SearchBox:
            cls = L"EDIT";
            style |= ES_AUTOHSCROLL | WS_BORDER;
            break;
        case Kind::TabControl:
            cls = WC_TABCONTROLW;
            break;
        default:
            return nullptr;
    }
    HWND w =
        CreateWindowExW(ex, cls, caption ? caption : L"", style, b.left, b.top, b.right - b.left,
                        b.bottom - b.top, parent, (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
    if (w) SendMessageW(w, WM_SETFONT, (WPARAM)UiFont(Scale(kSystemControlFontPx, dpi)), FALSE);
    if (w && kind == Kind::SearchBox) {
        // The limiting subclass is installed before any text is set, so every WM_SETTEXT passes
        // through it. The caption becomes the cue shown in the empty box, not the box's text.
        Subclass::InstallOwned(w, new SearchBoxLimit);
        SetWindowTextW(w, L"");
        SendMessageW(w, EM_LIMITTEXT, kSearchBoxLimit, 0);
        // Shown also while the box has the keyboard, where Windows offers that.
        SendMessageW(w, EM_SETCUEBANNER, TRUE, (LPARAM)(caption ? caption : L""));
        SetSearchMargins(w, dpi);
    }
    if (w && kind == Kind::ListView) {
        // The check box, full-row and subitem-picture styles are extended styles, which a list
        // view takes only through this message.
        ListView_SetExtendedListViewStyle(w, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
        ExposeRows(w);
    }
    return w;
}

// Assistive technology follows the keyboard through a list: told of the row that
// gets the focus mark (while the list has the keyboard) and of the row selected.
void TellRowChange(const NMLISTVIEW& change) {
    // gained holds the state bits newly set by this change. A change that only clears bits, or one
    // for every item (iItem -1), is not announced.
    bool gained = (change.uNewState & ~change.uOldState) != 0;
    if (change.iItem < 0 || !gained) return;
    HWND list = change.hdr.hwndFrom;
    if ((change.uNewState & ~change.uOldState & LVIS_FOCUSED) && GetFocus() == list)
        RaiseAccessibleEvent(EVENT_OBJECT_FOCUS, list, change.iItem);
    if (change.uNewState & ~change.uOldState & LVIS_SELECTED)
        RaiseAccessibleEvent(EVENT_OBJECT_SELECTION, list, change.iItem);
}

// A list view the keyboard arrives in (not with a click) shows its mark on the first
// row in view when none has it, so that the first arrow key moves on from there.
void MarkFirstRow(HWND control) {
    wchar_t cls[32] = {};
    GetClassNameW(control, cls, 32);
    // Only a list view reached while the left button is up, with rows and with no focused row yet,
    // is marked.
    if (wcscmp(cls, WC_LISTVIEWW) != 0 || GetKeyState(VK_LBUTTON) < 0 ||
        ListView_GetItemCount(control) == 0 || ListView_GetNextItem(control, -1, LVNI_FOCUSED) >= 0)
        return;
    int top = ListView_GetTopIndex(control);
    // The top row in view gets both the focus mark and the selection.
    ListView_SetItemState(control, top, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

// The newly selected item's text and how the selection came about; a selection made by the program
// has neither flag set.
TreeSelection SelectionOf(const NMTREEVIEWW& change) {
    return {TreeView(change.hdr.hwndFrom).TextOf(change.itemNew.hItem), change.action == TVC_BYMOUSE,
            change.action == TVC_BYKEYBOARD};
}

// True when event is any of Events: OneOf<TreeSelection, FocusLeft>(typeid(FocusLeft)) is true,
// and the same call with typeid(Click) is false.
template <typename... Events>
bool OneOf(const std::type_info& event) {
    return ((event == typeid(Events)) || ...);
}

}  // namespace

// Which event types each kind of control may raise. The form checks it when a handler is bound
// (HandlerOf) and when an event is raised (FireRaised), so a mismatch turns up as a programming
// error.
bool Raises(Kind kind, const std::type_info& event) {
    switch (kind) {
        case Kind::TransparentLabel:
        case Kind::PictureBox:
        case Kind::TabControl:  // its pages
            return OneOf<MouseDown>(event);
        case Kind::PictureButton:
        case Kind::CheckBox:
            return OneOf<Click>(event);
        case Kind::TreeView:
            return OneOf<TreeSelection, FocusLeft>(event);
        case Kind::ListBox:  // rows with buttons and links (controls/item_list_box.h)
            return OneOf<RowClick, RowLinkClick>(event);
        case Kind::ListView:
            return OneOf<FocusLeft>(event);
        case Kind::EditBox:
        case Kind::SearchBox:
            return OneOf<TextChange>(event);
    }
    return false;
}

namespace {

// Only the widget kinds reach this, so TransparentLabel falls into Label.
WidgetKind WidgetKindOf(Kind kind) {
    switch (kind) {
        case Kind::PictureButton:
            return WidgetKind::PictureButton;
        case Kind::PictureBox:
            return WidgetKind::PictureBox;
        default:
            return WidgetKind::Label;
    }
}

}  // namespace

// hwnd_ is null once WM_NCDESTROY has run, so a window already destroyed is not destroyed again.
Form::~Form() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

// Creating again destroys the earlier window and forgets its controls, pages, handlers, keys and
// saved focus before building anew. A control's parent must come earlier in the table, because
// ParentWindow looks only at what has been built so far. Returns false at the first control that
// cannot be made, and the controls already made stay.
bool Form::Create(const wchar_t* caption, int width, int height, const std::vector<ControlSpec>& controls,
                  HWND owner, COLORREF background) {
    RegisterFormClass(WndProc);
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    controls_.clear();
    pages_.clear();
    handlers_.clear();
    rowPictures_.clear();
    keys_.clear();
    pageFocus_.clear();
    focusToRestore_ = nullptr;
    closeAfterFlow_ = false;
    uiThread_ = GetCurrentThreadId();
    DropInputOfHiddenControlsOnThisThread();
    // this goes in as the create parameter, so WndProc attaches the form in WM_NCCREATE before
    // this call returns.
    hwnd_ = CreateWindowExW(0, kFormClass, caption, WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU,
                            CW_USEDEFAULT, CW_USEDEFAULT, width, height, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return false;
    // The DPI is read from the window once it exists and recorded on it, so its controls find it
    // through DpiOf.
    dpi_ = SystemDpi(hwnd_);
    SetFormDpi(hwnd_, dpi_);
    SetSize(width, height);
    SetWidgetBackground(hwnd_, background);
    int id = kFirstControlId;
    for (const ControlSpec& entry : controls) {
        RECT b = {entry.x, entry.y, entry.x + entry.w, entry.y + entry.h};
        RECT pixels = ToPixels(b);
        HWND parent = ParentWindow(entry);
        HWND w = nullptr;
        if (!IsSystemControl(entry.kind))
            w = CreateWidget(WidgetKindOf(entry.kind), parent, id, pixels,
                             entry.caption ? entry.caption : L"", entry.look);
        else
            w = CreateSystemControl(entry.kind, parent, id, pixels,
                                    entry.kind == Kind::TabControl ? L"" : entry.caption, dpi_);
        if (!w) return false;
        controls_.push_back(
            {entry.name, entry.kind, w, entry.parent ? entry.parent : L"", entry.page, entry.visible, b});
        ++id;
        if (entry.kind == Kind::TabControl) {
            // Each page is a window over the tab's area holding that page's controls,
            // so their messages reach the form like those of any other control. The
            // pages lie just above the tab control, in the Tab key's order too.
            std::vector<std::wstring> pages = SplitPages(entry.caption);
            for (size_t i = 0; i < pages.size(); ++i) {
                TCITEMW item = {TCIF_TEXT};
                item.pszText = const_cast<wchar_t*>(pages[i].c_str());
                TabCtrl_InsertItem(w, (int)i, &item);
                Look pageLook;
                pageLook.back = RGB(255, 255, 255);
                // Page windows are children of the form, not of the tab control, and share the tab
                // control's pixel rectangle.
                HWND page = CreateWidget(WidgetKind::Page, hwnd_, 0, pixels, pages[i], pageLook);
                // GW_HWNDPREV gives the window just above the tab control, and inserting after it
                // places the page directly above the tab control; when nothing is above, the page
                // goes to the top.
                HWND above = GetWindow(w, GW_HWNDPREV);
                SetWindowPos(page, above ? above : HWND_TOP, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                pages_[entry.name].push_back(page);
            }
        }
    }
    // Visibility is applied only once every control exists, so a shown picture box comes to the
    // top over controls made after it; then each tab shows its first page.
    for (const Control& c : controls_) ApplyVisibility(c);
    for (auto& tab : pages_) ShowPage(tab.first, 0);
    return true;
}

// A parent that names a tab, with a valid page index, is that page's window. Otherwise it is the
// control of that name, or the form itself when the name is absent or unknown.
HWND Form::ParentWindow(const ControlSpec& entry) const {
    if (!entry.parent) return hwnd_;
    auto tab = pages_.find(entry.parent);
    if (tab != pages_.end() && entry.page >= 0 && entry.page < (int)tab->second.size())
        return tab->second[entry.page];
    const Control* c = Find(entry.parent);
    return c ? c->hwnd : hwnd_;
}

const Form::Control* Form::Find(const std::wstring& name) const {
    for (const Control& c : controls_)
        if (c.name == name) return &c;
    return nullptr;
}

const Form::Control& Form::Named(const std::wstring& name) const {
    const Control* c = Find(name);
    // An unknown name is reported through sys::ProgrammingError, with the name converted by
    // sys::ToGbk.
    if (!c) sys::ProgrammingError(("the form has no control named " + sys::ToGbk(name)).c_str());
    return *c;
}

Form::Control& Form::Named(const std::wstring& name) {
    // Shares the const overload's lookup; the control lives in controls_, which this non-const
    // form may change.
    return const_cast<Control&>(static_cast<const Form*>(this)->Named(name));
}

HWND Form::Get(const std::wstring& name) const {
    return Named(name).hwnd;
}

bool Form::Has(const std::wstring& name) const {
    return Find(name) != nullptr;
}

TreeView Form::Tree(const std::wstring& name) const {
    const Control& c = Named(name);
    if (c.kind != Kind::TreeView) sys::ProgrammingError("a control used as a tree view is none");
    return TreeView(c.hwnd);
}

ListView Form::List(const std::wstring& name) const {
    const Control& c = Named(name);
    if (c.kind != Kind::ListView) sys::ProgrammingError("a control used as a list view is none");
    return ListView(c.hwnd);
}

// A page window answers with its tab's name, so events from a page reach the tab's handlers. A
// window the form does not know gets the empty name, which callers take as no control.
const std::wstring& Form::NameOf(HWND control) const {
    static const std::wstring none;
    for (const Control& c : controls_)
        if (c.hwnd == control) return c.name;
    for (const auto& tab : pages_)
        for (HWND page : tab.second)
            if (page == control) return tab.first;
    return none;
}

// A picture box that is shown comes to the front of its siblings, so a panel that
// is shown covers what lies under it. Other controls keep the table's order, which
// is the order of the Tab key.
void Form::ApplyVisibility(const Control& c) {
    if (!c.visible) {
        ShowWindow(c.hwnd, SW_HIDE);
        return;
    }
    if (c.kind == Kind::PictureBox)
        SetWindowPos(c.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    else
        ShowWindow(c.hwnd, SW_SHOWNA);
}

int Form::Scaled(int designed) const {
    return Scale(designed, dpi_);
}

// Edges are scaled rather than sizes, so controls that meet as designed still meet.
RECT Form::ToPixels(const RECT& designed) const {
    // At 144 DPI a control designed from 10 to 15 spans pixels 15 to 23 (MulDiv rounds 22.5 up),
    // and a neighbour designed to start at 15 also starts at 23.
    return {Scaled(designed.left), Scaled(designed.top), Scaled(designed.right), Scaled(designed.bottom)};
}

// width and height are designed sizes of the whole window, scaled to the current DPI.
void Form::SetSize(int width, int height) {
    SetWindowPos(hwnd_, nullptr, 0, 0, Scaled(width), Scaled(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ApplyBounds(const Control& c) {
    RECT b = ToPixels(c.designed);
    SetWindowPos(c.hwnd, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // A tab control's page windows follow it and take the same rectangle.
    auto tab = pages_.find(c.name);
    if (tab == pages_.end()) return;
    for (HWND page : tab->second)
        SetWindowPos(page, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each control is moved and sized again, system controls get the font at the new scale and search
// boxes new margins. dpiChanged_ then lets the owner adjust, and the whole window is repainted
// with its children.
void Form::ApplyDpi(int dpi) {
    dpi_ = dpi;
    SetFormDpi(hwnd_, dpi_);
    for (const Control& c : controls_) {
        ApplyBounds(c);
        if (IsSystemControl(c.kind))
            SendMessageW(c.hwnd, WM_SETFONT, (WPARAM)UiFont(Scaled(kSystemControlFontPx)), FALSE);
        if (c.kind == Kind::SearchBox) SetSearchMargins(c.hwnd, dpi_);
    }
    if (dpiChanged_) dpiChanged_(dpi_);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Shown once the form is: the control and every window up to the form have the
// visible style, whether or not the form itself is on screen yet.
bool Form::ShownInForm(HWND control) const {
    if (!control || !IsChild(hwnd_, control)) return false;
    for (HWND w = control; w && w != hwnd_; w = GetParent(w))
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

void Form::SetVisible(const std::wstring& name, bool visible) {
    Control& c = Named(name);
    // The wanted state is kept on the control, so IsSetVisible reports it even while a parent page
    // is hidden.
    c.visible = visible;
    ApplyVisibility(c);
}

bool Form::IsSetVisible(const std::wstring& name) const {
    return Named(name).visible;
}

void Form::SetLeft(const std::wstring& name, int x) {
    Control& c = Named(name);
    // Moving keeps width and height; SetWidth and SetHeight move only the right or the bottom
    // edge.
    OffsetRect(&c.designed, x - c.designed.left, 0);
    ApplyBounds(c);
}

void Form::SetTop(const std::wstring& name, int y) {
    Control& c = Named(name);
    OffsetRect(&c.designed, 0, y - c.designed.top);
    ApplyBounds(c);
}

void Form::SetWidth(const std::wstring& name, int w) {
    Control& c = Named(name);
    c.designed.right = c.designed.left + w;
    ApplyBounds(c);
}

void Form::SetHeight(const std::wstring& name, int h) {
    Control& c = Named(name);
    c.designed.bottom = c.designed.top + h;
    ApplyBounds(c);
}

RECT Form::Bounds(const std::wstring& name) const {
    // Given in designed units at 96 DPI, not in pixels.
    return Named(name).designed;
}

void Form::SetText(const std::wstring& name, const std::wstring& text) {
    SetWindowTextW(Get(name), text.c_str());
}

std::wstring Form::GetText(const std::wstring& name) const {
    HWND w = Get(name);
    int n = GetWindowTextLengthW(w);
    // One unit more for the terminator that GetWindowTextW writes. The string is then cut to the
    // count actually copied, which may be shorter if the text changed in between.
    std::wstring s(n + 1, L'\0');
    s.resize(GetWindowTextW(w, &s[0], n + 1));
    return s;
}

void Form::SetPicture(const std::wstring& name, const std::string& imageBytes, const std::string& hotBytes) {
    SetWidgetPicture(Get(name), imageBytes, hotBytes);
}

void Form::SetProgressValue(const std::wstring& name, int percent) {
    SetWidgetProgress(Get(name), percent);
}

void Form::SetBackground(const std::wstring& name, COLORREF colour) {
    HWND w = Get(name);
    // A tab control's pages take the colour too.
    if (pages_.count(name))
        for (HWND page : pages_[name]) SetWidgetBackground(page, colour);
    SetWidgetBackground(w, colour);
}

void Form::ShowPage(const std::wstring& tab, int page) {
    auto it = pages_.find(tab);
    if (it == pages_.end()) return;
    // An index outside the pages, -1 included, hides every page.
    for (size_t i = 0; i < it->second.size(); ++i)
        ShowWindow(it->second[i], (int)i == page ? SW_SHOWNA : SW_HIDE);
}

// The keyboard goes with the pages, as in a property sheet: a page that had it
// leaves it to the next page's first stop (or that page itself), and gets it back
// where it was when it shows again.
void Form::SetCurrentPage(const std::wstring& tab, int page) {
    HWND focus = GetFocus();
    int current = CurrentPage(tab);
    const std::vector<HWND>& pages = pages_[tab];
    HWND leaving = current >= 0 && current < (int)pages.size() ? pages[current] : nullptr;
    // The keyboard is carried only when it is on the leaving page or inside it and the page really
    // changes; its place there is remembered in pageFocus_.
    bool carry = leaving && focus && (focus == leaving || IsChild(leaving, focus)) && current != page;
    if (carry) pageFocus_[leaving] = focus;
    TabCtrl_SetCurSel(Get(tab), page);
    ShowPage(tab, page);
    if (!carry || page < 0 || page >= (int)pages.size()) return;
    HWND entering = pages[page];
    // The remembered control is used only while it still exists, lies on this page and is visible.
    // Otherwise the keyboard goes to the page's first tab stop, or to the page itself when it has
    // none.
    HWND to = pageFocus_[entering];
    if (!to || !IsWindow(to) || !IsChild(entering, to) || !IsWindowVisible(to)) {
        to = GetNextDlgTabItem(entering, nullptr, FALSE);
        if (!to || !IsChild(entering, to)) to = entering;
    }
    SetFocus(to);
}

int Form::CurrentPage(const std::wstring& tab) const {
    // TabCtrl_GetCurSel gives -1 when no tab is selected.
    return TabCtrl_GetCurSel(Get(tab));
}

void Form::SetRedraw(const std::wstring& name, bool on) {
    HWND w = Get(name);
    // While redraw is off the control paints nothing. Turning it on repaints the control and its
    // children, so changes made in the meantime appear at once.
    SendMessageW(w, WM_SETREDRAW, on, 0);
    if (on) RedrawWindow(w, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool Form::IsChecked(const std::wstring& name) const {
    return SendMessageW(Get(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Form::SetChecked(const std::wstring& name, bool checked) {
    SendMessageW(Get(name), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Form::SetTimerPeriod(int milliseconds) {
    // A zero or negative period stops the timer; without a window the period is only stored.
    timerPeriod_ = milliseconds > 0 ? milliseconds : 0;
    if (!hwnd_) return;
    if (timerPeriod_)
        SetTimer(hwnd_, kFormTimer, timerPeriod_, nullptr);
    else
        KillTimer(hwnd_, kFormTimer);
}

template <typename Event>
Handler<Event>& Form::HandlerOf(const std::wstring& name) {
    // The name kWindowItself stands for the window and may bind only Command and Tick, while other
    // names must be controls whose kind raises the event. handlers_[name] creates the entry on
    // first binding.
    bool raised =
        name == kWindowItself ? OneOf<Command, Tick>(typeid(Event)) : Raises(Named(name).kind, typeid(Event));
    if (!raised)
        sys::ProgrammingError(("a handler for an event that " +
                               sys::ToGbk(name.empty() ? L"the window" : name) + " never raises")
                                  .c_str());
    return std::get<Handler<Event>>(handlers_[name]);
}

void Form::On(const std::wstring& name, Handler<Click> handler) {
    HandlerOf<Click>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<MouseDown> handler) {
    HandlerOf<MouseDown>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<FocusLeft> handler) {
    HandlerOf<FocusLeft>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<TextChange> handler) {
    HandlerOf<TextChange>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<TreeSelection> handler) {
    HandlerOf<TreeSelection>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<RowClick> handler) {
    HandlerOf<RowClick>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<RowLinkClick> handler) {
    HandlerOf<RowLinkClick>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<Command> handler) {
    HandlerOf<Command>(name) = std::move(handler);
}

void Form::On(const std::wstring& name, Handler<Tick> handler) {
    HandlerOf<Tick>(name) = std::move(handler);
}

void Form::OnKey(UINT virtualKey, bool ctrl, std::function<void()> handler) {
    // Keyed by the virtual key and whether Ctrl is held; binding the same pair again replaces the
    // handler.
    keys_[{virtualKey, ctrl}] = std::move(handler);
}

void Form::OnRowPicture(const std::wstring& name, std::function<int(int)> picture) {
    // List checks that the control is a list view. The function is kept under the list's window
    // handle, where AnswerRowPicture looks it up.
    rowPictures_[List(name).Handle()] = std::move(picture);
}

void Form::AnswerRowPicture(NMLVDISPINFOW* info) {
    auto source = rowPictures_.find(info->hdr.hwndFrom);
    // The picture belongs to the row's first column only.
    if (source == rowPictures_.end() || !(info->item.mask & LVIF_IMAGE) || info->item.iSubItem != 0) return;
    // The function maps a row index to the index of that row's picture.
    info->item.iImage = source->second(info->item.iItem);
}

// Returns false when no handler of this type is bound to name, so callers can tell that an event
// went unhandled.
template <typename Event>
bool Form::Fire(const std::wstring& name, const Event& event) {
    auto it = handlers_.find(name);
    if (it == handlers_.end() || !std::get<Handler<Event>>(it->second)) return false;
    Handler<Event> handler =
        std::get<Handler<Event>>(it->second);  // a handler may rebind or destroy the form
    handler(event);
    return true;
}

// What a control raises reaches the handler bound to its name for that type; an event
// its kind does not declare is a programming error, as binding one is.
LRESULT Form::FireRaised(HWND control, const RaisedEvent& raised) {
    const std::wstring& name = NameOf(control);
    // A window the form has no name for is ignored with 0. The fire calls are joined with ||, so
    // only the one of the raised type runs, and the result is 1 when a handler took the event, 0
    // otherwise.
    if (name.empty()) return 0;
    if (!Raises(Named(name).kind, raised.type))
        sys::ProgrammingError(("an event that " + sys::ToGbk(name) + " does not declare").c_str());
    auto fire = [&](const auto* event) { return event && Fire(name, *event); };
    return fire(RaisedAs<Click>(raised)) || fire(RaisedAs<MouseDown>(raised)) ||
           fire(RaisedAs<FocusLeft>(raised)) || fire(RaisedAs<TextChange>(raised)) ||
           fire(RaisedAs<TreeSelection>(raised)) || fire(RaisedAs<RowClick>(raised)) ||
           fire(RaisedAs<RowLinkClick>(raised));
}

// Before the form acts on what a control tells it, the control's own object (if it
// has one) sees it, as Reflected(msg); its answer is the form's.
LRESULT Form::Reflect(HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    // IsChild is true of any descendant, so controls on pages count too; a message from any other
    // window gets 0.
    if (!control || !IsChild(hwnd_, control)) return 0;
    return SendMessageW(control, Reflected(msg), wp, lp);
}

void Form::StartFlow(std::function<void()> flow) {
    // The flow is queued and a message posted, so flows start from the message loop after the
    // current handler returns, in the order they were asked.
    if (!hwnd_) return;
    flowsAsked_.push_back(std::move(flow));
    PostMessageW(hwnd_, kMsgStartFlow, 0, 0);
}

void Form::RunFlow(const std::function<void()>& flow) {
    struct Running {
        Form& form;
        // flowRunning_ is cleared on the way out, even when the flow throws.
        explicit Running(Form& f) : form(f) { form.flowRunning_ = true; }
        ~Running() { form.flowRunning_ = false; }
    } running(*this);
    flow();
}

// A box the flow has open is ended as the window's end would end it (as if cancelled),
// so the flow goes on to its end at once.
void Form::Close() {
    // While a flow runs the window stays: the flag makes kMsgStartFlow call Close again once
    // RunFlow returns, and the window is destroyed then.
    if (flowRunning_) {
        closeAfterFlow_ = true;
        EndMessageBoxes();
    } else if (hwnd_) {
        DestroyWindow(hwnd_);
    }
}

void Form::After(int milliseconds, std::function<void()> fn) {
    // One function waits at a time: a new call replaces the waiting one, and an empty function
    // cancels it. laterCount_ counts the calls, so a hastened run meant for an earlier call is
    // ignored.
    later_ = std::move(fn);
    ++laterCount_;
    if (!hwnd_) return;
    if (later_)
        SetTimer(hwnd_, kLaterTimer, milliseconds, nullptr);
    else
        KillTimer(hwnd_, kLaterTimer);
}

// A posted message comes before the input in the queue; the timer's after it.
void Form::Hasten() {
    if (!later_ || !hwnd_) return;
    KillTimer(hwnd_, kLaterTimer);
    // The message carries the call count. If After(…, f) makes it 3, Hasten posts 3; a later
    // After(…, g) makes it 4, and the posted 3 then runs nothing.
    PostMessageW(hwnd_, kMsgRunLater, laterCount_, 0);
}

void Form::RunLater() {
    KillTimer(hwnd_, kLaterTimer);
    // The function is moved out before it runs, so it may call After again without replacing
    // itself while it runs.
    std::function<void()> fn = std::move(later_);
    later_ = nullptr;
    if (fn) fn();
}

void Form::MarkFirstRowIfFocused(const std::wstring& name) {
    HWND w = Get(name);
    if (GetFocus() == w) MarkFirstRow(w);
}

void Form::SetTabStop(const std::wstring& name, bool stop) {
    HWND w = Get(name);
    LONG style = GetWindowLongW(w, GWL_STYLE);
    SetWindowLongW(w, GWL_STYLE, stop ? style | WS_TABSTOP : style & ~WS_TABSTOP);
}

void Form::Focus(const std::wstring& name) {
    HWND w = Get(name);
    // SetFocus is used only on the active form. Otherwise the control is remembered and gets the
    // keyboard at the next WM_SETFOCUS.
    if (GetActiveWindow() == hwnd_)
        SetFocus(w);
    else
        focusToRestore_ = w;
}

void Form::RunOnUiThread(const std::function<void()>& fn) {
    if (GetCurrentThreadId() == uiThread_) {
        fn();
        return;
    }
    // SendMessageW blocks the calling thread until the UI thread has run fn, so passing its
    // address is enough; once the window is gone, nothing runs.
    if (hwnd_ && IsWindow(hwnd_)) SendMessageW(hwnd_, kMsgRunOnUi, 0, (LPARAM)&fn);
}

LRESULT CALLBACK Form::WndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // The Form pointer given to CreateWindowExW arrives here. Messages before WM_NCCREATE find no
    // pointer and go to DefWindowProcW, as do those after WM_NCDESTROY clears it.
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)self);
        self->hwnd_ = w;
    }
    auto* self = reinterpret_cast<Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self) return DefWindowProcW(w, msg, wp, lp);
    return Guarded(0, [&] { return self->HandleMessage(msg, wp, lp); });
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        // What a control tells its parent goes back to the control first (Reflect),
        // then becomes the events bound to its name.
        case WM_COMMAND:
            if (lp) {
                Reflect((HWND)lp, msg, wp, lp);
                const std::wstring& name = NameOf((HWND)lp);
                if (!name.empty() && (HIWORD(wp) == BN_CLICKED)) Fire(name, Click{});
                if (!name.empty() && (HIWORD(wp) == EN_CHANGE)) Fire(name, TextChange{});
            } else if (HIWORD(wp) == 0) {
                Fire(kWindowItself, Command{LOWORD(wp)});  // menu commands
            }
            return 0;
        case WM_DRAWITEM:
            return Reflect(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem, msg, wp, lp);
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMHDR*>(lp);
            // The control's own answer is what the form returns; the events fired after it do not
            // change it.
            LRESULT answer = Reflect(nm->hwndFrom, msg, wp, lp);
            if (nm->code == TVN_SELCHANGEDW)
                Fire(NameOf(nm->hwndFrom), SelectionOf(*reinterpret_cast<NMTREEVIEWW*>(lp)));
            if (nm->code == LVN_GETDISPINFOW) AnswerRowPicture(reinterpret_cast<NMLVDISPINFOW*>(lp));
            if (nm->code == LVN_ODFINDITEMW) return -1;  // typed titles are found by the list's own helper
            if (nm->code == LVN_ITEMCHANGED) TellRowChange(*reinterpret_cast<NMLISTVIEW*>(lp));
            if (nm->code == NM_SETFOCUS) MarkFirstRow(nm->hwndFrom);
            if (nm->code == NM_KILLFOCUS) Fire(NameOf(nm->hwndFrom), FocusLeft{});
            return answer;
        }
        case kMsgChildMouseDown:
            Fire(NameOf((HWND)wp), MouseDown{});
            return 0;
        case kMsgRaise:
            return FireRaised((HWND)wp, *reinterpret_cast<const RaisedEvent*>(lp));
        case kMsgKey: {
            bool ctrl = GetKeyState(VK_CONTROL) < 0;
            auto it = keys_.find({UINT(wp), ctrl});
            if (it == keys_.end()) return 0;
            // The handler is copied before the call, so rebinding the key inside it leaves the
            // running function intact; 1 tells the sender that the key was taken.
            std::function<void()> fn = it->second;
            fn();
            return 1;
        }
        case kMsgRunOnUi:
            (*reinterpret_cast<const std::function<void()>*>(lp))();
            return 0;
        case kMsgStartFlow: {
            if (flowsAsked_.empty()) return 0;
            std::function<void()> flow = std::move(flowsAsked_.front());
            flowsAsked_.pop_front();
            // A flow asked for while another runs is taken from the queue and not run.
            if (flowRunning_) return 0;  // one at a time
            RunFlow(flow);
            if (closeAfterFlow_) Close();
            return 0;
        }
        case WM_TIMER:
            if (wp == kFormTimer) Fire(kWindowItself, Tick{});
            if (wp == kLaterTimer) RunLater();
            return 0;
        case kMsgRunLater:
            // Only a post made for the latest After runs, because older posts carry an older
            // count.
            if (wp == laterCount_) RunLater();
            return 0;
        // As a dialog box does: the control that had the keyboard gets it back when
        // the window is active again, the first stop of the Tab key otherwise. A window
        // being shown is activated before it is on screen: its controls count as shown.
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = GetFocus();
                // The control that had the keyboard is remembered on deactivation. Activation goes
                // on to DefWindowProcW, which gives the form the keyboard and so reaches
                // WM_SETFOCUS below.
                if (focus && IsChild(hwnd_, focus)) focusToRestore_ = focus;
                return 0;
            }
            break;
        case WM_SETFOCUS: {
            HWND to = focusToRestore_;
            // The form window does not keep the keyboard itself. It passes it to the remembered
            // control when that control is shown and enabled, or else to the first tab stop.
            if (!ShownInForm(to) || !IsWindowEnabled(to)) to = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
            if (to) SetFocus(to);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            // One white brush, made on first use and kept for the process, paints the background
            // of static and button controls.
            static HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            SetBkColor((HDC)wp, RGB(255, 255, 255));
            return (LRESULT)white;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            // The background is filled first, and painter_ draws on top of it within the same
            // paint.
            sys::FillSolid(dc, ps.rcPaint, BackgroundOf(hwnd_));
            if (painter_) painter_(dc);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        // Moved to a monitor of another scale: laid out again at the size Windows suggests.
        case WM_DPICHANGED: {
            // HIWORD holds the new DPI for the Y axis, and lp points to the rectangle Windows
            // suggests at that DPI.
            ApplyDpi(HIWORD(wp));
            const RECT& r = *reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            // closeQuery_ can refuse the close by returning false.
            if (closeQuery_ && !closeQuery_()) return 0;
            Close();
            return 0;
        case WM_DESTROY:
            // Timers, waiting flows and the delayed function are dropped before destroyed_ runs,
            // so none of them fires on a window that is going away.
            KillTimer(hwnd_, kFormTimer);
            KillTimer(hwnd_, kLaterTimer);
            flowsAsked_.clear();
            later_ = nullptr;
            if (destroyed_) destroyed_();
            return 0;
        case WM_NCDESTROY:
            // The last message: the DPI property is removed and the link from the window to the
            // form cut, and a null hwnd_ tells the destructor that nothing is left to destroy.
            SetFormDpi(hwnd_, 0);
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace form
