#include "form/widget.h"

#include <oleacc.h>

#include <algorithm>
#include <memory>

#include "form/accessible.h"
#include "form/dpi.h"
#include "form/fonts.h"
#include "form/picture.h"
#include "sys/gdi.h"

namespace form {

namespace {

const wchar_t kClass[] = L"KorvelQuillboxWidget";
const wchar_t kBackProp[] = L"KorvelQuillboxBack";
const UINT_PTR kAnimationTimer = 1;

struct Widget {
    WidgetKind kind;
    Look look;
    std::unique_ptr<Picture> picture;
    std::unique_ptr<Picture> hot;
    bool hover = false;
    bool pressed = false;
    int progress = -1;         // a bar's share in percent, for assistive technology; -1 for none
    sys::GdiObject backBrush;  // for check boxes and other system controls on it
};

bool IsWidget(HWND w) {
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    return wcscmp(cls, kClass) == 0;
}

Widget* Of(HWND w) {
    return reinterpret_cast<Widget*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

COLORREF OwnBackground(HWND w, const Widget& s) {
    if (s.look.back != CLR_INVALID) return s.look.back;
    return BackgroundOf(GetParent(w));
}

void PaintText(HWND w, HDC dc, const RECT& rc, const Widget& s) {
    int n = GetWindowTextLengthW(w);
    if (n <= 0) return;
    std::wstring text(n + 1, L'\0');
    text.resize(GetWindowTextW(w, &text[0], n + 1));
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(w, WM_GETFONT, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s.look.text);
    RECT r = rc;
    UINT format = s.look.align | DT_NOPREFIX;
    if (text.find(L'\n') == std::wstring::npos) {
        format |= DT_SINGLELINE | DT_VCENTER;
    } else {  // several lines: centred as a block
        RECT measure = r;
        DrawTextW(dc, text.c_str(), -1, &measure, format | DT_CALCRECT | DT_WORDBREAK);
        int h = measure.bottom - measure.top;
        r.top += (rc.bottom - rc.top - h) / 2;
        format |= DT_WORDBREAK;
    }
    DrawTextW(dc, text.c_str(), -1, &r, format);
    SelectObject(dc, old);
}

// The focus mark shows unless the window's focus cues are hidden (a user who has
// not used the keyboard yet, where the system hides them until then).
bool ShowsFocus(HWND w) {
    return !(SendMessageW(w, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

// A click with the mouse reports at once, as a push button's does. A press with a key
// reports once the key's own messages (the character it makes, still queued) have been
// handled, so whatever the button opens (a menu, a message box, a download with a wait
// of its own) runs outside the key's handling.
void Click(HWND w) {
    SendMessageW(GetAncestor(w, GA_ROOT), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), BN_CLICKED), (LPARAM)w);
}

void PressWithKey(HWND w) {
    PostMessageW(GetAncestor(w, GA_ROOT), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), BN_CLICKED), (LPARAM)w);
}

bool IsKeyDown(const MSG* msg, WPARAM key) {
    return msg && msg->message == WM_KEYDOWN && msg->wParam == key;
}

int Luminance(COLORREF c) {
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

// The keyboard's mark on a picture button: a dotted frame inside its edge, a tenth of
// its smaller side in (at least a pixel), white on a dark button such as the blue
// ones and black on a light one, so it shows on either.
void DrawFocusMark(HDC dc, const RECT& rc, int dpi) {
    int inset = std::max(1, (int)std::min(rc.right - rc.left, rc.bottom - rc.top) / 10);
    RECT mark = rc;
    InflateRect(&mark, -inset, -inset);
    if (mark.right <= mark.left || mark.bottom <= mark.top) return;
    long light = 0, counted = 0;
    for (int x = mark.left; x < mark.right; x += 2) {
        light += Luminance(GetPixel(dc, x, mark.top)) + Luminance(GetPixel(dc, x, mark.bottom - 1));
        counted += 2;
    }
    COLORREF ink = light < 160 * counted ? RGB(255, 255, 255) : RGB(0, 0, 0);
    sys::DottedFrame(dc, mark, ink, std::max(1, dpi / kDesignDpi));
}

// A picture button as a push button, and a bar as a progress bar.
class WidgetNode : public AccessibleNode {
public:
    explicit WidgetNode(HWND w) : w_(w) {}
    bool Alive() const override { return IsWindow(w_) && Of(w_); }
    long Role() const override {
        return Of(w_)->kind == WidgetKind::PictureButton ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_PROGRESSBAR;
    }
    std::wstring Name() const override {
        int n = GetWindowTextLengthW(w_);
        std::wstring text(n + 1, L'\0');
        text.resize(GetWindowTextW(w_, &text[0], n + 1));
        return text;
    }
    std::wstring Value() const override {
        const Widget& s = *Of(w_);
        return s.progress >= 0 ? std::to_wstring(s.progress) + L"%" : std::wstring();
    }
    long State() const override {
        const Widget& s = *Of(w_);
        long state = WindowState(w_);
        if (s.kind != WidgetKind::PictureButton) return state | STATE_SYSTEM_READONLY;
        if (s.hover) state |= STATE_SYSTEM_HOTTRACKED;
        if (s.pressed) state |= STATE_SYSTEM_PRESSED;
        return state;
    }
    std::wstring DefaultAction() const override {
        return Of(w_)->kind == WidgetKind::PictureButton ? L"按下" : L"";
    }
    // Pressed by assistive technology as with a key: what it opens runs after the call.
    bool DoDefaultAction() override {
        if (Of(w_)->kind != WidgetKind::PictureButton || !IsWindowEnabled(w_)) return false;
        PressWithKey(w_);
        return true;
    }

private:
    HWND w_;
};

void Paint(HWND w, Widget& s) {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(w, &ps);
    RECT rc;
    GetClientRect(w, &rc);
    // Painted off screen and copied in one go, so animations do not flicker.
    sys::OffScreenBuffer buffer(rc.right, rc.bottom);
    HDC dc = buffer.dc();
    sys::FillSolid(dc, rc, OwnBackground(w, s));

    int dpi = DpiOf(w);
    Picture* pic = (s.kind == WidgetKind::PictureButton && s.hover && s.hot) ? s.hot.get() : s.picture.get();
    if (pic) {
        RECT dest = rc;
        if (s.kind == WidgetKind::PictureBox) {  // centred at its own size, scaled
            int width = Scale(pic->Width(), dpi), height = Scale(pic->Height(), dpi);
            dest.left = (rc.right - width) / 2;
            dest.top = (rc.bottom - height) / 2;
            dest.right = dest.left + width;
            dest.bottom = dest.top + height;
        }
        pic->Draw(dc, dest);
    } else if (s.kind != WidgetKind::Page) {
        PaintText(w, dc, rc, s);
    }
    if (s.look.border != CLR_INVALID) sys::FrameSolid(dc, rc, s.look.border);
    if (s.kind == WidgetKind::PictureButton && GetFocus() == w && ShowsFocus(w)) DrawFocusMark(dc, rc, dpi);
    buffer.CopyTo(screen, 0, 0);
    EndPaint(w, &ps);
}

void StartAnimation(HWND w, Widget& s) {
    KillTimer(w, kAnimationTimer);
    if (s.picture && s.picture->FrameCount() > 1)
        SetTimer(w, kAnimationTimer, s.picture->CurrentDelay(), nullptr);
}

LRESULT CALLBACK WidgetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Widget* s = Of(w);
    if (!s) return DefWindowProcW(w, msg, wp, lp);
    HWND root = GetAncestor(w, GA_ROOT);
    switch (msg) {
        case WM_PAINT:
            Paint(w, *s);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcW(w, msg, wp, lp);
            InvalidateRect(w, nullptr, FALSE);
            return r;
        }
        case WM_TIMER:
            if (wp == kAnimationTimer && s->picture) {
                s->picture->NextFrame();
                InvalidateRect(w, nullptr, FALSE);
                SetTimer(w, kAnimationTimer, s->picture->CurrentDelay(), nullptr);
            }
            return 0;
        case WM_LBUTTONDOWN:
            if (s->kind == WidgetKind::PictureButton) {
                s->pressed = true;
                SetCapture(w);
            } else {
                SendMessageW(root, kMsgChildMouseDown, (WPARAM)w, 0);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->kind == WidgetKind::PictureButton && s->pressed) {
                s->pressed = false;
                ReleaseCapture();
                RECT rc;
                GetClientRect(w, &rc);
                POINT pt = {(short)LOWORD(lp), (short)HIWORD(lp)};
                if (PtInRect(&rc, pt)) Click(w);
            }
            return 0;
        // A picture button is pressed with Space or Enter, as a push button is.
        case WM_GETDLGCODE:
            if (s->kind != WidgetKind::PictureButton) break;
            return DLGC_BUTTON |
                   (IsKeyDown(reinterpret_cast<const MSG*>(lp), VK_RETURN) ? DLGC_WANTMESSAGE : 0);
        case WM_KEYDOWN:
            if (s->kind == WidgetKind::PictureButton && (wp == VK_SPACE || wp == VK_RETURN) &&
                !(lp & (1 << 30)))
                PressWithKey(w);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_UPDATEUISTATE:
            InvalidateRect(w, nullptr, FALSE);
            break;
        case WM_MOUSEMOVE:
            if (s->kind == WidgetKind::PictureButton && !s->hover) {
                s->hover = true;
                TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, w, 0};
                TrackMouseEvent(&tme);
                InvalidateRect(w, nullptr, FALSE);
            }
            return 0;
        case WM_MOUSELEAVE:
            s->hover = false;
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_GETFONT:  // the font its text is drawn in
            return (LRESULT)UiFont(Scale(s->look.fontPx, DpiOf(w)), s->look.bold);
        case WM_GETOBJECT:
            if (s->kind == WidgetKind::PictureButton || s->progress >= 0)
                return AnswerGetObject(w, wp, lp, std::make_unique<WidgetNode>(w));
            break;
        case WM_SETCURSOR:
            if (s->kind == WidgetKind::PictureButton) {
                SetCursor(LoadCursor(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        // Controls placed on a page or a picture box report to the form itself.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            return SendMessageW(root, msg, wp, lp);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            COLORREF c = OwnBackground(w, *s);
            s->backBrush.reset(CreateSolidBrush(c));
            SetBkColor((HDC)wp, c);
            return (LRESULT)s->backBrush.get();
        }
        case WM_NCDESTROY:
            KillTimer(w, kAnimationTimer);
            RemovePropW(w, kBackProp);
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            delete s;
            return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void RegisterOnce() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = WidgetProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);
    done = true;
}

}  // namespace

HWND CreateWidget(WidgetKind kind, HWND parent, int id, const RECT& b, const std::wstring& text,
                  const Look& look) {
    RegisterOnce();
    // Buttons are stops of the Tab key; the Tab key looks into boxes and pages for more.
    DWORD style =
        WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (kind == WidgetKind::PictureButton ? WS_TABSTOP : 0);
    DWORD ex = (kind == WidgetKind::PictureBox || kind == WidgetKind::Page) ? WS_EX_CONTROLPARENT : 0;
    HWND w =
        CreateWindowExW(ex, kClass, text.c_str(), style, b.left, b.top, b.right - b.left, b.bottom - b.top,
                        parent, (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
    if (!w) return nullptr;
    auto* s = new Widget{kind, look};
    SetWindowLongPtrW(w, GWLP_USERDATA, (LONG_PTR)s);
    if (look.back != CLR_INVALID) SetPropW(w, kBackProp, (HANDLE)(UINT_PTR)(look.back + 1));
    return w;
}

void SetWidgetPicture(HWND w, const std::string& bytes, const std::string& hotBytes) {
    Widget* s = IsWidget(w) ? Of(w) : nullptr;
    if (!s) return;
    s->picture = Picture::FromBytes(bytes);
    s->hot = Picture::FromBytes(hotBytes);
    StartAnimation(w, *s);
    InvalidateRect(w, nullptr, FALSE);
}

void SetWidgetProgress(HWND w, int percent) {
    Widget* s = IsWidget(w) ? Of(w) : nullptr;
    if (!s || s->progress == percent) return;
    s->progress = percent;
    RaiseAccessibleEvent(EVENT_OBJECT_VALUECHANGE, w);
}

void SetWidgetBackground(HWND w, COLORREF colour) {
    if (IsWidget(w) && Of(w)) Of(w)->look.back = colour;
    SetPropW(w, kBackProp, (HANDLE)(UINT_PTR)(colour + 1));
    InvalidateRect(w, nullptr, TRUE);
}

COLORREF BackgroundOf(HWND window) {
    for (HWND w = window; w; w = GetParent(w)) {
        UINT_PTR v = (UINT_PTR)GetPropW(w, kBackProp);
        if (v) return (COLORREF)(v - 1);
    }
    return RGB(255, 255, 255);
}

}  // namespace form
