/*
 * Builds and runs the modal about window. AboutWindowControls lays out a white panel that holds
 * the title, the logo, the version text, a divider line, a contact line and a close button.
 * ShowAboutWindow creates the form from those specs and gives it its pictures. It binds closing to
 * the button, Enter and Esc, and dragging to the title. It then centres the window on its owner,
 * disables the owner and runs a message loop until the window is destroyed. Only after that loop
 * does it give the owner back its input.
 */
#include "app/about_window.h"

#include "form/message_loop.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "res/version.h"

namespace app {

namespace {

// Designer names of the about window's controls.
constexpr wchar_t kAboutPanel[] = L"图片框1";
constexpr wchar_t kAboutTitle[] = L"标签1";
constexpr wchar_t kAboutLogo[] = L"图片框2";
constexpr wchar_t kAboutText[] = L"透明标签12";
constexpr wchar_t kAboutRule[] = L"图片框10";
constexpr wchar_t kAboutContact[] = L"透明标签2";
constexpr wchar_t kAboutCloseButton[] = L"图形按钮14";

using form::Control;
using form::ControlSpec;
using form::Kind;
using form::Look;

// A Look with only the background colour set; every other field keeps its default.
Look Plain(COLORREF back) {
    Look l;
    l.back = back;
    return l;
}

}  // namespace

// Positions of controls placed In(kAboutPanel) are relative to the panel. The panel at (1, 1), 327
// by 191, inside a 329 by 193 form leaves a one-pixel edge of the form's own colour on every side.
std::vector<ControlSpec> AboutWindowControls() {
    Look title;
    title.fontPx = 14;
    title.bold = true;
    Look text;
    text.fontPx = 13;
    Look contact;
    contact.align = DT_CENTER;
    contact.text = RGB(128, 128, 128);
    return {
        Control(kAboutPanel, Kind::PictureBox).At(1, 1, 327, 191).Styled(Plain(RGB(255, 255, 255))),
        Control(kAboutTitle, Kind::TransparentLabel)
            .In(kAboutPanel)
            .At(0, 0, 280, 32)
            .Caption(L" 关于")
            .Styled(title),
        Control(kAboutLogo, Kind::PictureBox).In(kAboutPanel).At(31, 55, 48, 48),
        Control(kAboutText, Kind::TransparentLabel)
            .In(kAboutPanel)
            .At(88, 56, 199, 55)
            .Caption(L"       KorvelQuillbox\r\n\r\n        Ver:" KQ_VERSION_TEXT L"\r\n")
            .Styled(text),
        Control(kAboutRule, Kind::PictureBox)
            .In(kAboutPanel)
            .At(0, 32, 327, 1)
            .Styled(Plain(RGB(220, 220, 220))),
        Control(kAboutContact, Kind::TransparentLabel)
            .In(kAboutPanel)
            .At(0, 138, 327, 37)
            .Caption(L"KorvelQuillbox 软件与系统镜像下载")
            .Styled(contact),
        Control(kAboutCloseButton, Kind::PictureButton).In(kAboutPanel).At(301, 5, 18, 18).Caption(L"关闭"),
    };
}

void ShowAboutWindow(HWND owner) {
    form::Form about;
    // When creation fails, nothing else runs, so the owner is never disabled.
    if (!about.Create(L"关于", 329, 193, AboutWindowControls(), owner, RGB(26, 155, 249))) return;
    about.SetPicture(kAboutLogo, form::ResourceBytes(IDR_LOGO));
    about.SetPicture(kAboutCloseButton, form::ResourceBytes(IDR_ABOUT_CLOSE));
    // The handlers capture the form by reference; this holds because the form lives until the
    // message loop below returns.
    about.On(kAboutCloseButton, [&about](const form::Click&) { DestroyWindow(about.Handle()); });
    // Enter and Esc reach the window as commands with the ids IDOK and IDCANCEL.
    about.On(form::kWindowItself, [&about](const form::Command& command) {  // Enter and Esc
        if (command.id == IDOK || command.id == IDCANCEL) DestroyWindow(about.Handle());
    });
    about.On(kAboutTitle, [&about](const form::MouseDown&) {
        // Releasing the capture, then sending a caption click, lets the system move the window as
        // if its title bar were dragged.
        ReleaseCapture();
        SendMessageW(about.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    });

    RECT o, a;
    GetWindowRect(owner, &o);
    GetWindowRect(about.Handle(), &a);
    // Centres on the owner. For example, an owner at left 100 and 810 wide, with the about window
    // 329 wide, gives 100 + (810 - 329) / 2 = 340.
    SetWindowPos(about.Handle(), HWND_TOP, o.left + (o.right - o.left - (a.right - a.left)) / 2,
                 o.top + (o.bottom - o.top - (a.bottom - a.top)) / 2, 0, 0, SWP_NOSIZE);
    // A disabled owner takes no input, which makes this window modal until the loop below returns.
    EnableWindow(owner, FALSE);
    ShowWindow(about.Handle(), SW_SHOW);
    form::RunMessageLoop(about.Handle());
    EnableWindow(owner, TRUE);
    // The owner gets the activation back rather than whatever window the system would pick next.
    SetForegroundWindow(owner);
}

}  // namespace app
