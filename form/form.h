// The program's small form layer: a window and its controls described as a table,
// created as real child windows, addressed by their designer names, with the few
// properties and events the program uses.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "form/events.h"
#include "form/list_view.h"
#include "form/tree_view.h"

namespace form {

enum class Kind {
    TransparentLabel,  // text on its parent's background (or its own colour)
    PictureButton,     // a picture that reports clicks, with a darker picture under the pointer
    PictureBox,        // a picture or a plain colour; may hold other controls
    TabControl,        // pages; controls on a page are laid out relative to the tab
    TreeView,
    ListBox,   // owner-drawn, fixed row height, single selection
    ListView,  // report view with check boxes
    CheckBox,
    EditBox,    // multi-line, read by the program, not meant to be seen
    SearchBox,  // one line typed by the user; the caption is its cue text, shown while it is empty
};

// Whether a control of that kind raises events of that type (events.h). The window
// itself (kWindowItself) raises Command and Tick.
bool Raises(Kind kind, const std::type_info& event);

// The most a search box holds: text given beyond it (typed, pasted, or set by another
// program) is cut there.
const int kSearchBoxLimit = 256;

// How a label, box or button looks. back = CLR_INVALID takes the parent's colour.
struct Look {
    COLORREF text = RGB(56, 56, 56);
    COLORREF back = CLR_INVALID;
    int fontPx = 12;
    bool bold = false;
    UINT align = DT_LEFT;  // DT_LEFT, DT_CENTER or DT_RIGHT; text is centred vertically
    COLORREF border = CLR_INVALID;
};

// One control of a form's table. Built by its named parts: Control(name, kind), then
// what differs from a shown control at the form's top left with no caption, e.g.
// Control(L"按钮", Kind::PictureButton).In(L"夹", 1).At(5, 5, 100, 30).Caption(L"下载").
struct ControlSpec {
    const wchar_t* name;
    Kind kind;
    const wchar_t* parent;  // nullptr: the form itself; else a picture box or tab control
    int page;               // page of the tab control named by parent; -1 otherwise
    int x, y, w, h;
    const wchar_t* caption;
    bool visible;
    Look look;

    // On a picture box (page -1) or on that page of a tab control.
    ControlSpec& In(const wchar_t* container, int pageOfTab = -1) {
        parent = container;
        page = pageOfTab;
        return *this;
    }
    ControlSpec& At(int left, int top, int width, int height) {
        x = left, y = top, w = width, h = height;
        return *this;
    }
    ControlSpec& Caption(const wchar_t* text) {
        caption = text;
        return *this;
    }
    ControlSpec& Hidden() {
        visible = false;
        return *this;
    }
    ControlSpec& Styled(const Look& style) {
        look = style;
        return *this;
    }
};

inline ControlSpec Control(const wchar_t* name, Kind kind) {
    return {name, kind, nullptr, -1, 0, 0, 0, 0, L"", true, Look()};
}

// The name that stands for the window itself, for the events of its own (Command, Tick).
constexpr wchar_t kWindowItself[] = L"";

class Form {
public:
    Form() = default;
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the (hidden) window and every control of the table, in table order,
    // scaled to the window's DPI.
    bool Create(const wchar_t* caption, int width, int height, const std::vector<ControlSpec>& controls,
                HWND owner, COLORREF background);
    HWND Handle() const { return hwnd_; }
    // The DPI the window lays out at: sizes as designed are for 96, and every window
    // gets them scaled to this. It follows the window to a monitor of another scale.
    int Dpi() const { return dpi_; }
    int Scaled(int designed) const;
    // The window's size as designed (scaled, as every size).
    void SetSize(int width, int height);

    // Every name given to a control operation must be in the form's table: another
    // is a programming error that ends the program.
    HWND Get(const std::wstring& name) const;
    bool Has(const std::wstring& name) const;
    const std::wstring& NameOf(HWND control) const;  // empty for a window not in the table
    TreeView Tree(const std::wstring& name) const;   // the control must be a tree view
    ListView List(const std::wstring& name) const;   // the control must be a list view

    // Properties. Positions are as designed: relative to the parent (or the tab), at 96 DPI.
    void SetVisible(const std::wstring& name, bool visible);
    // The control is set visible (SetVisible): it shows whenever its page and parents do.
    bool IsSetVisible(const std::wstring& name) const;
    void SetLeft(const std::wstring& name, int x);
    void SetTop(const std::wstring& name, int y);
    void SetWidth(const std::wstring& name, int w);
    void SetHeight(const std::wstring& name, int h);
    RECT Bounds(const std::wstring& name) const;  // designed coordinates
    void SetText(const std::wstring& name, const std::wstring& text);
    std::wstring GetText(const std::wstring& name) const;
    void SetPicture(const std::wstring& name, const std::string& imageBytes,
                    const std::string& hotBytes = {});
    void SetBackground(const std::wstring& name, COLORREF colour);
    // The picture box shows a bar's progress: assistive technology reads it as a
    // progress bar at percent, and hears of each change.
    void SetProgressValue(const std::wstring& name, int percent);
    void SetCurrentPage(const std::wstring& tab, int page);
    int CurrentPage(const std::wstring& tab) const;
    // Off: the control is not redrawn while much changes in it; on again: redrawn whole.
    void SetRedraw(const std::wstring& name, bool on);
    bool IsChecked(const std::wstring& name) const;
    void SetChecked(const std::wstring& name, bool checked);

    // The timer: period 0 stops it.
    void SetTimerPeriod(int milliseconds);
    int TimerPeriod() const { return timerPeriod_; }

    // The one way a control's events reach the program: the handler for that kind of
    // event of the control (or of kWindowItself) so named, replacing an earlier one.
    // Each kind of control raises its own events (Raises); a handler for another is a
    // programming error, as an unknown name is.
    void On(const std::wstring& name, Handler<Click> handler);
    void On(const std::wstring& name, Handler<MouseDown> handler);
    void On(const std::wstring& name, Handler<FocusLeft> handler);
    void On(const std::wstring& name, Handler<TextChange> handler);
    void On(const std::wstring& name, Handler<TreeSelection> handler);
    void On(const std::wstring& name, Handler<RowClick> handler);
    void On(const std::wstring& name, Handler<RowLinkClick> handler);
    void On(const std::wstring& name, Handler<Command> handler);
    void On(const std::wstring& name, Handler<Tick> handler);
    // A key pressed anywhere in the window (with Ctrl held, or not) runs handler
    // instead of reaching the control that has the keyboard.
    void OnKey(UINT virtualKey, bool ctrl, std::function<void()> handler);
    void OnCloseQuery(std::function<bool()> handler) { closeQuery_ = std::move(handler); }
    void OnDestroy(std::function<void()> handler) { destroyed_ = std::move(handler); }
    // A list view's pictures: picture answers a row's index among the list's small
    // pictures whenever the row is drawn (the list keeps none).
    void OnRowPicture(const std::wstring& name, std::function<int(int row)> picture);
    // Paints over the form's background, before its controls.
    void OnPaint(std::function<void(HDC)> painter) { painter_ = std::move(painter); }
    // Called once the window and its controls are laid out at a new DPI, for what
    // the form does not size itself (row heights, columns, pictures).
    void OnDpiChanged(std::function<void(int dpi)> handler) { dpiChanged_ = std::move(handler); }

    // Runs fn on the thread that owns the window and waits for it; runs it at once
    // when called on that thread. Does nothing once the window is gone.
    void RunOnUiThread(const std::function<void()>& fn);
    // A flow: work that waits for something (a download) while the window keeps
    // answering. It starts once the message being handled now, and the input queued
    // before it, have been handled: work asked for by a click starts after the click
    // is over and the mouse released. One at a time: a flow asked for while another
    // runs is dropped, as is one still waiting when the window goes. While it waits,
    // a control that is not shown gets no input at all (message_loop.h), and the
    // window does not close under it (Close).
    void StartFlow(std::function<void()> flow);
    bool FlowRunning() const { return flowRunning_; }
    // Closes the window: at once, or while a flow runs, as soon as that has ended (a
    // message box it has open is ended as if cancelled). The flow hears of it through
    // a request of its own, not from the window.
    void Close();
    // Runs fn once, milliseconds from now, unless After is called again first: the
    // newer call replaces it (an empty fn only cancels).
    void After(int milliseconds, std::function<void()> fn);
    // What After holds runs next instead: once the message being handled now is over,
    // before any input queued meanwhile.
    void Hasten();
    // A list view filled anew while it has the keyboard shows the keyboard's mark on its
    // first row in view, as when the keyboard arrives, so Space and the arrows act from there.
    void MarkFirstRowIfFocused(const std::wstring& name);
    // The control is a stop of the Tab key, or is passed over by it.
    void SetTabStop(const std::wstring& name, bool stop);
    // Gives the control the keyboard now, or when the window is next activated.
    void Focus(const std::wstring& name);

private:
    struct Control {
        std::wstring name;
        Kind kind;
        HWND hwnd;
        std::wstring parent;
        int page;
        bool visible;
        RECT designed;  // left, top, right, bottom relative to the designed parent
    };
    // What one control (or the window) reports, each kind to its handler.
    using Handlers = std::tuple<Handler<Click>, Handler<MouseDown>, Handler<FocusLeft>, Handler<TextChange>,
                                Handler<TreeSelection>, Handler<RowClick>, Handler<RowLinkClick>,
                                Handler<Command>, Handler<Tick>>;
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    // The control's own notification handed back to it first (Reflected).
    LRESULT Reflect(HWND control, UINT msg, WPARAM wp, LPARAM lp);
    // The control's (or the window's) handlers for events of that type: the control
    // must be in the table, and of a kind that raises them.
    template <typename Event>
    Handler<Event>& HandlerOf(const std::wstring& name);
    // The one way an event reaches its handler. False when nothing is bound to it.
    template <typename Event>
    bool Fire(const std::wstring& name, const Event& event);
    LRESULT FireRaised(HWND control, const RaisedEvent& raised);
    void AnswerRowPicture(NMLVDISPINFOW* info);
    const Control* Find(const std::wstring& name) const;   // null when absent
    const Control& Named(const std::wstring& name) const;  // a programming error when absent
    Control& Named(const std::wstring& name);
    HWND ParentWindow(const ControlSpec& entry) const;
    void ApplyBounds(const Control& c);
    void ApplyDpi(int dpi);
    RECT ToPixels(const RECT& designed) const;
    bool ShownInForm(HWND control) const;
    void ApplyVisibility(const Control& c);
    void ShowPage(const std::wstring& tab, int page);
    void RunFlow(const std::function<void()>& flow);
    void RunLater();

    HWND hwnd_ = nullptr;
    std::vector<Control> controls_;
    std::map<std::wstring, std::vector<HWND>> pages_;  // tab name -> page windows
    std::map<std::wstring, Handlers> handlers_;        // by control name
    std::map<HWND, std::function<int(int)>> rowPictures_;
    std::map<std::pair<UINT, bool>, std::function<void()>> keys_;  // (key, Ctrl) -> handler
    std::function<bool()> closeQuery_;
    std::function<void()> destroyed_;
    std::function<void(HDC)> painter_;
    std::function<void(int)> dpiChanged_;
    std::deque<std::function<void()>> flowsAsked_;  // started, not yet run
    bool flowRunning_ = false;
    bool closeAfterFlow_ = false;
    std::function<void()> later_;
    unsigned laterCount_ = 0;  // After's calls, so a hastened run is the one asked for
    HWND focusToRestore_ = nullptr;
    std::map<HWND, HWND> pageFocus_;  // page -> the control that had the keyboard on it
    int timerPeriod_ = 0;
    DWORD uiThread_ = 0;
    int dpi_ = 96;
};

// Window messages for the form's own use.
enum : UINT {
    kMsgRunOnUi = WM_APP + 1,
    kMsgChildMouseDown = WM_APP + 2,  // wParam: the control pressed
    kMsgStartFlow = WM_APP + 3,
    kMsgKey = WM_APP + 4,  // wParam: a key pressed in the window; answers 1 when taken
    // From a control: wParam the control, lParam its RaisedEvent; answers 1 when a
    // handler took it (Raise).
    kMsgRaise = WM_APP + 5,
    kMsgRunLater = WM_APP + 7,  // wParam: the call of After whose function runs now
    // What a control tells the form (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM) comes back to
    // that control as Reflected(message), with the same parameters, for the object
    // that handles its messages (subclass.h); the form's answer is the control's.
    kMsgReflectedBase = WM_APP + 0x400,
};

constexpr UINT Reflected(UINT message) {
    return kMsgReflectedBase + message;
}

// A control of a form raises event: the form hands it to the handler bound to the
// control's name for that type of event. False when none took it (none bound, or
// the control is in no form).
template <typename Event>
bool Raise(HWND control, const Event& event) {
    RaisedEvent raised{typeid(Event), &event};
    return SendMessageW(GetAncestor(control, GA_ROOT), kMsgRaise, reinterpret_cast<WPARAM>(control),
                        reinterpret_cast<LPARAM>(&raised)) == 1;
}

}  // namespace form
