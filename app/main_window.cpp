#include "app/main_window.h"

#include <commctrl.h>

#include "app/about_window.h"
#include "app/app_events.h"
#include "app/app_state.h"
#include "app/ensure_directory.h"
#include "app/program_files.h"
#include "app/startup_rules.h"
#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"

namespace app {

namespace {

using form::ControlSpec;
using form::Kind;
using form::Look;

const COLORREF kBrandBlue = RGB(26, 155, 249);
const COLORREF kFrameColour = RGB(20, 120, 200);
const int kTitleBarHeight = 56;
const wchar_t kSwitchToMulti[] = L"切换至多任务下载";
const wchar_t kSwitchToSingle[] = L"切换至普通下载";
const wchar_t kLoadingText[] = L"正在获取云端列表,请稍候....";

Look TitleLook() {
    Look l;
    l.text = RGB(255, 255, 255);
    l.back = kBrandBlue;
    l.fontPx = 16;
    l.bold = true;
    return l;
}

Look ColourLook(COLORREF back) {
    Look l;
    l.back = back;
    return l;
}

Look PanelTextLook() {
    Look l;
    l.fontPx = 14;
    l.align = DT_CENTER;
    return l;
}

Look BarFrameLook() {
    Look l;
    l.back = RGB(255, 255, 255);
    l.border = RGB(192, 192, 192);
    return l;
}

ControlSpec Label(const wchar_t* name, const wchar_t* parent, int page, int x, int y, int w, int h,
                  const wchar_t* text, Look look = Look()) {
    return {name, Kind::TransparentLabel, parent, page, x, y, w, h, text, true, look};
}

// A label of the downloading page.
ControlSpec ProgressLabel(const wchar_t* name, int x, int y, int w, int h, const wchar_t* text) {
    return Label(name, L"选择夹1", 1, x, y, w, h, text);
}

HWND Control(const wchar_t* name) {
    return State().mainForm.Get(name);
}

void DragWindow() {
    ReleaseCapture();
    SendMessageW(State().mainForm.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void SetButtonPictures() {
    form::Form& f = State().mainForm;
    using form::ResourceBytes;
    f.SetPicture(L"图形按钮9", ResourceBytes(IDR_MENU), ResourceBytes(IDR_MENU_HOT));
    f.SetPicture(L"图形按钮12", ResourceBytes(IDR_MINIMIZE), ResourceBytes(IDR_MINIMIZE_HOT));
    f.SetPicture(L"图形按钮14", ResourceBytes(IDR_CLOSE), ResourceBytes(IDR_CLOSE_HOT));
    f.SetPicture(L"图形按钮27", ResourceBytes(IDR_RETRY));
    f.SetPicture(L"图形按钮1", ResourceBytes(IDR_DOWNLOAD_ALL));
    f.SetPicture(L"图片框2", ResourceBytes(IDR_LOADING));
}

void AddListViewColumns() {
    struct Column {
        const wchar_t* heading;
        int width;
    } columns[] = {{L"", 50}, {L"软件名称", 190}, {L"日期", 100}, {L"大小", 60}, {L"描述", 190}};
    HWND list = Control(L"超级列表框1");
    for (int i = 0; i < 5; ++i) {
        LVCOLUMNW c = {LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM};
        c.pszText = const_cast<wchar_t*>(columns[i].heading);
        c.cx = columns[i].width;
        c.iSubItem = i;
        ListView_InsertColumn(list, i, &c);
    }
}

HMENU BuildMenu() {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, kMenuSwitchMode, kSwitchToMulti);
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, kMenuSetDownloadDirectory, L"设置下载目录");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, kMenuAbout, L"关于程序");
    return m;
}

void SetMenuCaption(const wchar_t* caption) {
    ModifyMenuW(State().menu, kMenuSwitchMode, MF_BYCOMMAND | MF_STRING, kMenuSwitchMode, caption);
}

void ShowMenu() {
    form::Form& f = State().mainForm;
    if (f.CurrentPage(L"选择夹1") == 1) return;
    RECT window, button;
    GetWindowRect(f.Handle(), &window);
    GetWindowRect(Control(L"图形按钮9"), &button);
    int x = button.left;
    int y = button.bottom;
    SetForegroundWindow(f.Handle());
    TrackPopupMenu(State().menu, TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, f.Handle(), nullptr);
}

void OnMenuCommand(int id) {
    switch (id) {
        case kMenuSwitchMode:
            SwitchUiMode();
            break;
        case kMenuSetDownloadDirectory:
            OnSetDownloadDirectory();
            break;
        case kMenuAbout:
            ShowAboutWindow(State().mainForm.Handle());
            break;
    }
}

void BindHandlers() {
    form::Form& f = State().mainForm;
    f.On(L"图形按钮9", form::Event::Click, [](int) { ShowMenu(); });
    f.On(L"图形按钮12", form::Event::Click, [](int) { ShowWindow(State().mainForm.Handle(), SW_MINIMIZE); });
    f.On(L"图形按钮14", form::Event::Click, [](int) { OnCloseButton(); });
    for (const wchar_t* name : {L"透明标签55", L"选择夹1", L"图片框1"})
        f.On(name, form::Event::MouseDown, [](int) { DragWindow(); });
    f.On(L"", form::Event::Command, OnMenuCommand);
    f.On(L"图形按钮27", form::Event::Click, [](int) { StartLoader(); });
    f.OnCloseQuery(OnMainWindowClosing);
    f.OnDestroy(OnMainWindowDestroyed);
}

// A file in use by another copy's download cannot be replaced: that one serves.
void WriteDownloaderExecutable() {
    sys::WriteFileBytes(State().workDirectory + L"\\VuoAria2c.exe", form::ResourceBytes(IDR_DOWNLOADER));
}

// The title bar is the blue band behind the title and its buttons.
void PaintTitleBar(HDC dc) {
    RECT band = {0, 0, 810, kTitleBarHeight};
    HBRUSH b = CreateSolidBrush(kBrandBlue);
    FillRect(dc, &band, b);
    DeleteObject(b);
}

}  // namespace

std::vector<ControlSpec> MainWindowControls() {
    Look frame = ColourLook(kFrameColour);
    Look bar = ColourLook(kBrandBlue);
    Look title = TitleLook();
    Look titleButton = ColourLook(kBrandBlue);
    return {
        Label(L"透明标签55", nullptr, -1, 14, 15, 698, 32, L"", title),
        {L"图形按钮9", Kind::PictureButton, nullptr, -1, 731, 8, 16, 16, L"菜单", true, titleButton},
        {L"图形按钮12", Kind::PictureButton, nullptr, -1, 755, 9, 18, 18, L"最小化", true, titleButton},
        {L"图形按钮14", Kind::PictureButton, nullptr, -1, 779, 8, 18, 18, L"关闭", true, titleButton},
        {L"树型框1", Kind::TreeView, nullptr, -1, 1, 60, 200, 452, L"", true, {}},
        {L"选择夹1", Kind::TabControl, nullptr, -1, 201, 60, 608, 480, L"系统选择|正在下载", true, {}},
        {L"选择列表框1", Kind::ListBox, L"选择夹1", 0, 0, 0, 608, 320, L"", true, {}},
        {L"超级列表框1", Kind::ListView, L"选择夹1", 0, 0, 0, 608, 112, L"", true, {}},
        {L"图形按钮1", Kind::PictureButton, L"选择夹1", 0, 192, 424, 192, 40, L"下载选中软件", true, {}},
        {L"选择框1", Kind::CheckBox, L"选择夹1", 0, 0, 444, 80, 16, L"全选", true, {}},
        ProgressLabel(L"透明标签36", 16, 288, 56, 24, L"下载速度:"),
        ProgressLabel(L"透明标签35", 72, 288, 187, 24, L"正在获取..."),
        ProgressLabel(L"透明标签32", 264, 288, 55, 24, L"已经下载:"),
        ProgressLabel(L"透明标签30", 320, 288, 104, 24, L"正在获取..."),
        ProgressLabel(L"透明标签34", 16, 312, 56, 24, L"下载路径:"),
        ProgressLabel(L"透明标签33", 72, 312, 187, 24, L"正在获取..."),
        ProgressLabel(L"透明标签31", 264, 312, 55, 24, L"总共大小:"),
        ProgressLabel(L"透明标签29", 320, 312, 112, 24, L"正在获取..."),
        ProgressLabel(L"透明标签20", 432, 312, 56, 24, L"下载进度:"),
        ProgressLabel(L"透明标签21", 488, 312, 51, 26, L"0%"),
        {L"图片框9", Kind::PictureBox, L"选择夹1", 1, 16, 336, 560, 16, L"", true, BarFrameLook()},
        Label(L"标签34", L"图片框9", -1, 0, 0, 1, 16, L"", bar),
        ProgressLabel(L"透明标签3", 16, 352, 56, 24, L"正在下载:"),
        ProgressLabel(L"透明标签4", 72, 352, 512, 24, L"正在获取..."),
        {L"编辑框1", Kind::EditBox, L"选择夹1", 1, 0, 500, 608, 100, L"", true, {}},
        {L"选择框2", Kind::CheckBox, nullptr, -1, 32, 504, 128, 24, L"下载后运行软件", true, {}},
        {L"左边框", Kind::PictureBox, nullptr, -1, 0, 0, 1, 550, L"", true, frame},
        {L"左边框1", Kind::PictureBox, nullptr, -1, 809, 0, 1, 550, L"", true, frame},
        {L"左边框2", Kind::PictureBox, nullptr, -1, 0, 0, 810, 1, L"", true, frame},
        {L"左边框3", Kind::PictureBox, nullptr, -1, 0, 539, 810, 1, L"", true, frame},
        {L"图片框1", Kind::PictureBox, nullptr, -1, 0, 584, 808, 483, L"", true,
         ColourLook(RGB(255, 255, 255))},
        {L"图片框2", Kind::PictureBox, L"图片框1", -1, 0, 96, 808, 168, L"", true, {}},
        Label(L"透明标签6", L"图片框1", -1, 0, 263, 808, 32, kLoadingText, PanelTextLook()),
        {L"图形按钮27", Kind::PictureButton, L"图片框1", -1, 336, 312, 137, 32, L"重新获取", false, {}},
    };
}

void ApplyUiMode(int mode) {
    form::Form& f = State().mainForm;
    bool multi = mode == kUiModeMulti;
    SetMenuCaption(multi ? kSwitchToSingle : kSwitchToMulti);
    f.SetVisible(L"选择列表框1", !multi);
    for (const wchar_t* name : {L"图形按钮1", L"选择框1", L"超级列表框1"}) f.SetVisible(name, multi);
}

void SwitchUiMode() {
    AppState& s = State();
    wchar_t caption[64] = {};
    GetMenuStringW(s.menu, kMenuSwitchMode, caption, 64, MF_BYCOMMAND);
    s.uiMode = (wcscmp(caption, kSwitchToMulti) == 0) ? kUiModeMulti : kUiModeSingle;
    ApplyUiMode(s.uiMode);
    ReloadCatalog();
}

void PlaceLoadingPanel(const PanelPlace& place) {
    form::Form& f = State().mainForm;
    f.SetLeft(L"图片框1", place.left);
    f.SetTop(L"图片框1", 56);
    f.SetWidth(L"图片框1", place.width);
    f.SetWidth(L"图片框2", place.width);
    f.SetWidth(L"透明标签6", place.width);
    f.SetLeft(L"图形按钮27", place.retryLeft);
}

std::vector<std::wstring> MenuCaptions() {
    std::vector<std::wstring> captions;
    int n = GetMenuItemCount(State().menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW mi = {sizeof mi, MIIM_FTYPE | MIIM_STRING};
        mi.dwTypeData = text;
        mi.cch = 64;
        GetMenuItemInfoW(State().menu, i, TRUE, &mi);
        captions.push_back((mi.fType & MFT_SEPARATOR) ? L"-" : text);
    }
    return captions;
}

bool CreateMainWindow(HWND owner) {
    AppState& s = State();
    form::Form& f = s.mainForm;
    if (!f.Create(s.caption.c_str(), 810, 540, MainWindowControls(), owner, RGB(255, 255, 255))) return false;
    s.menu = BuildMenu();
    SetButtonPictures();
    AddListViewColumns();
    BindHandlers();

    // The creation sequence proper.
    f.SetBackground(L"选择夹1", RGB(255, 255, 255));
    SetWindowLongW(f.Handle(), GWL_EXSTYLE, WS_EX_APPWINDOW);
    if (s.branding.present) {
        DeleteMenu(s.menu, kMenuAbout, MF_BYCOMMAND);
        DeleteMenu(s.menu, 3, MF_BYPOSITION);  // the separator before it
    }
    AttachCustomControls();
    s.uiMode =
        UiModeFromSetting(catalog::ReadValue(ProgramDirectory() + L"\\config.ini", L"Config", L"UIType"));
    ApplyUiMode(s.uiMode);

    f.SetHeight(L"选择夹1", 490);
    f.SetTop(L"选择列表框1", 0);
    f.SetHeight(L"选择列表框1", 490);
    f.SetLeft(L"超级列表框1", 0);
    f.SetTop(L"超级列表框1", 0);
    f.SetHeight(L"超级列表框1", 410);
    PlaceLoadingPanel(kPanelOverWindow);
    SetWindowPos(f.Handle(), nullptr, 0, 0, 810, 540, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    SetWindowTextW(f.Handle(), s.caption.c_str());
    f.SetText(L"透明标签55", s.caption);

    s.workDirectory = WindowsDirectory() + L"\\Temp";
    EnsureDirectory(s.workDirectory);
    WriteDownloaderExecutable();

    f.OnPaint(PaintTitleBar);
    catalog::RearmLoader();
    StartLoader();
    return true;
}

}  // namespace app
