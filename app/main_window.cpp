/*
 * Builds and runs the main window's shell. MainWindowControls lays out every control from design
 * coordinates. CreateMainWindow creates the form and then adds, in order, the menu, button
 * pictures, list columns, event bindings, mode, remembered choices and work directory, and finally
 * starts the catalog load. The menu, mode switching, DPI scaling, title bar painting and loading
 * panel placement work on the same shared AppState: mainForm, menu, uiMode and branding. The
 * user's mode and run-after tick are kept in the current user's registry, and config.ini decides
 * the mode only when no choice is stored.
 */
#include "app/main_window.h"

#include <commctrl.h>

#include "app/about_window.h"
#include "app/app_events.h"
#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/startup_rules.h"
#include "catalog/ini_reader.h"
#include "download/downloader_command.h"
#include "form/picture.h"
#include "res/catalog_key.h"
#include "res/resource_ids.h"
#include "sys/ensure_directory.h"
#include "sys/file_bytes.h"
#include "sys/file_names.h"
#include "sys/gdi.h"
#include "sys/program_files.h"
#include "sys/registry.h"
#include "sys/text.h"

namespace app {

// The loading panel's text when the window is created.
const wchar_t kLoadingText[] = L"正在获取云端列表,请稍候....";

namespace {

using form::Control;
using form::ControlSpec;
using form::Kind;
using form::Look;

const COLORREF kBrandBlue = RGB(26, 155, 249);
const COLORREF kFrameColour = RGB(20, 120, 200);
// Height of the painted blue band; the loading panel starts at this height.
const int kTitleBarHeight = 56;
const int kWindowWidth = 810;
const int kWindowHeight = 540;
const int kTabsTop = 60;
const int kTabsHeight = 490;
// The single-download list ends above the bottom frame line, so its scroll bar's
// down arrow shows; the multi-task list leaves room for its buttons below it.
const int kItemListBoxHeight = kWindowHeight - 1 - kTabsTop;
// Leaves room below the list for the check boxes at 444 and the button at 424 to 464.
const int kItemListViewHeight = 410;
// The switch entry's caption names the mode it switches to, not the current one.
const wchar_t kSwitchToMulti[] = L"切换至多任务下载";
const wchar_t kSwitchToSingle[] = L"切换至普通下载";
// The user's own choices, kept from one run to the next: the mode picked in the menu
// and the tick of "下载后运行软件" (this copy's own: RunAfterChoice). config.ini decides
// only until the user has chosen.
const wchar_t kChoicesKey[] = L"Software\\ZovVuo";
// The stored mode is "1" for single and "2" for multi (SwitchUiMode).
const wchar_t kModeChoice[] = L"UIType";

// White bold text on the same blue that PaintTitleBar fills, so the label blends into the band.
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

Look NoticeLook() {
    Look l;
    l.text = RGB(200, 60, 30);
    return l;
}

Look CancelButtonLook() {
    Look l;
    l.text = RGB(255, 255, 255);
    l.back = kBrandBlue;
    l.fontPx = 14;
    l.align = DT_CENTER;
    return l;
}

// White with a grey border; the blue kBar grows inside it from a width of 1.
Look BarFrameLook() {
    Look l;
    l.back = RGB(255, 255, 255);
    l.border = RGB(192, 192, 192);
    return l;
}

// A label of the downloading page.
ControlSpec ProgressLabel(const wchar_t* name) {
    // Every label made here sits on the download page of the tabs.
    return Control(name, Kind::TransparentLabel).In(kTabs, kDownloadPage);
}

// Reads the value named value under kChoicesKey, passed as one joined path.
std::wstring RememberedChoice(const wchar_t* value) {
    return sys::ReadRegistryText(sys::kCurrentUser, std::wstring(kChoicesKey) + L"\\" + value);
}

// A write that fails leaves the choice to this run.
void RememberChoice(const wchar_t* value, const wchar_t* choice) {
    sys::WriteRegistryText(sys::kCurrentUser, kChoicesKey, value, choice);
}

// The value name depends on the branding and its catalog key, so each copy keeps its own tick.
std::wstring RunAfterChoice() {
    return RunAfterChoiceName(State().branding, CatalogKeyFor(State().branding, KQ_BUILD_CATALOG_KEY));
}

// The three title buttons get a normal and a hot picture; the rest get one picture each.
void SetButtonPictures() {
    form::Form& f = State().mainForm;
    using form::ResourceBytes;
    f.SetPicture(kMenuButton, ResourceBytes(IDR_MENU), ResourceBytes(IDR_MENU_HOT));
    f.SetPicture(kMinimizeButton, ResourceBytes(IDR_MINIMIZE), ResourceBytes(IDR_MINIMIZE_HOT));
    f.SetPicture(kCloseButton, ResourceBytes(IDR_CLOSE), ResourceBytes(IDR_CLOSE_HOT));
    f.SetPicture(kRetryButton, ResourceBytes(IDR_RETRY));
    f.SetPicture(kDownloadTickedButton, ResourceBytes(IDR_DOWNLOAD_ALL));
    f.SetPicture(kPanelPicture, ResourceBytes(IDR_LOADING));
}

// The multi-task list's columns, widths as designed. The first shows the tick and the
// picture; screen readers find the title there.
const form::ListView::Column kListColumns[] = {{L"", 50},     {L"软件名称", 160}, {L"日期", 80},
                                               {L"大小", 56}, {L"描述", 124},     {L"状态", 130}};
// Rows are as high as their pictures.
const int kListPictureSize = 32;

// Widths are scaled by the form at creation; ScaleLists scales them again on a DPI change.
void AddListViewColumns() {
    form::Form& f = State().mainForm;
    std::vector<form::ListView::Column> columns;
    for (const form::ListView::Column& c : kListColumns) columns.push_back({c.heading, f.Scaled(c.width)});
    form::ListView list = f.List(kItemListView);
    list.AddColumns(columns);
    list.NameRowsBy(kItemListViewTitleColumn);
}

// The About entry and the separator before it are the last two items; CreateMainWindow relies on
// this to remove both for a branded copy.
HMENU BuildMenu() {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, kMenuSwitchMode, kSwitchToMulti);
    AppendMenuW(m, MF_STRING, kMenuRefresh, L"刷新列表\tF5");
    AppendMenuW(m, MF_STRING, kMenuCheckUpdates, L"检查更新");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, kMenuOpenDownloadDirectory, L"打开下载目录");
    AppendMenuW(m, MF_STRING, kMenuSetDownloadDirectory, L"设置下载目录");
    AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m, MF_STRING, kMenuAbout, L"关于程序");
    return m;
}

// Finds the entry by command id, so its position does not matter.
void SetMenuCaption(const wchar_t* caption) {
    ModifyMenuW(State().menu, kMenuSwitchMode, MF_BYCOMMAND | MF_STRING, kMenuSwitchMode, caption);
}

}  // namespace

void ShowMenu() {
    form::Form& f = State().mainForm;
    // The menu is not offered while the download page is shown.
    if (f.CurrentPage(kTabs) == kDownloadPage) return;
    RECT button;
    GetWindowRect(f.Get(kMenuButton), &button);
    // The window must be foreground for the popup to close when the user clicks elsewhere.
    SetForegroundWindow(f.Handle());
    // A pick arrives at the main window as a command with its MenuCommand id.
    TrackPopupMenu(State().menu, TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, 0, f.Handle(),
                   nullptr);
}

// Ids not listed here are ignored.
void OnMenuCommand(const form::Command& command) {
    switch (command.id) {
        case kMenuSwitchMode:
            SwitchUiMode();
            break;
        case kMenuSetDownloadDirectory:
            OnSetDownloadDirectory();
            break;
        case kMenuOpenDownloadDirectory:
            OnOpenDownloadDirectory();
            break;
        case kMenuRefresh:
            OnRefreshList();
            break;
        case kMenuCheckUpdates:
            OnCheckUpdates();
            break;
        case kMenuAbout:
            ShowAboutWindow(State().mainForm.Handle());
            break;
    }
}

namespace {

// A file in use by another copy's download cannot be replaced: that one serves.
void WriteDownloaderExecutable() {
    // Rewritten at every window creation from the resource; a write that fails keeps the file
    // already there.
    sys::WriteFileBytes(download::DownloaderPath(sys::WorkDirectory()), form::ResourceBytes(IDR_DOWNLOADER));
}

}  // namespace

void OnRunAfterDownloadClicked() {
    // The tick is stored as "1" or "0" under this copy's own value name.
    RememberChoice(RunAfterChoice().c_str(),
                   State().mainForm.IsChecked(kRunAfterDownloadCheckBox) ? L"1" : L"0");
}

void DragWindow() {
    // Lets the system drag the window as if its caption were clicked.
    ReleaseCapture();
    SendMessageW(State().mainForm.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void MinimizeMainWindow() {
    ShowWindow(State().mainForm.Handle(), SW_MINIMIZE);
}

// What the form does not scale itself: the lists' rows, columns and pictures.
void ScaleLists(int dpi) {
    AppState& s = State();
    form::Form& f = s.mainForm;
    // The custom list box and the tree styler get the DPI itself; the list view's columns and row
    // pictures get scaled sizes.
    s.itemListBox.SetDpi(dpi);
    s.treeStyler.SetDpi(dpi);
    form::ListView list = f.List(kItemListView);
    std::vector<int> widths;
    for (const form::ListView::Column& c : kListColumns) widths.push_back(f.Scaled(c.width));
    list.SetColumnWidths(widths);
    s.mainView.ScaleRowPictures(f.Scaled(kListPictureSize));
}

// The title bar is the blue band behind the title and its buttons.
void PaintTitleBar(HDC dc) {
    form::Form& f = State().mainForm;
    // Fills the scaled width and height of the band, so it stays behind the title at any DPI.
    sys::FillSolid(dc, {0, 0, f.Scaled(kWindowWidth), f.Scaled(kTitleBarHeight)}, kBrandBlue);
}

// Coordinates are design pixels. The search box spans 64 to 86 and the tree starts at 90. The
// hidden refresh notice takes the part of the tree's place below kTreeHeightWithNotice.
std::vector<ControlSpec> MainWindowControls() {
    // The four frame lines are one pixel wide at the window's edges: x 0 and 809, y 0 and 539 of
    // the 810 by 540 window. The loading panel's height of 483 is 540 - 56 - 1, so it stops above
    // the bottom line.
    Look frame = ColourLook(kFrameColour);
    Look titleButton = ColourLook(kBrandBlue);
    return {
        Control(kTitleLabel, Kind::TransparentLabel).At(14, 15, 698, 32).Styled(TitleLook()),
        Control(kMenuButton, Kind::PictureButton).At(731, 8, 16, 16).Caption(L"菜单").Styled(titleButton),
        Control(kMinimizeButton, Kind::PictureButton)
            .At(755, 9, 18, 18)
            .Caption(L"最小化")
            .Styled(titleButton),
        Control(kCloseButton, Kind::PictureButton).At(779, 8, 18, 18).Caption(L"关闭").Styled(titleButton),
        // The search field takes the top of the tree's place; the tree ends where
        // "下载后运行软件" begins, so neither covers the other.
        Control(kSearchBox, Kind::SearchBox).At(6, 64, 190, 22).Caption(L"搜索软件"),
        Control(kCategoryTree, Kind::TreeView).At(1, 90, 200, kTreeHeight),
        Control(kRefreshNotice, Kind::TransparentLabel)
            .At(6, 90 + kTreeHeightWithNotice, 190, kTreeHeight - kTreeHeightWithNotice)
            .Hidden()
            .Styled(NoticeLook()),
        Control(kTabs, Kind::TabControl).At(201, kTabsTop, 608, kTabsHeight).Caption(L"系统选择|正在下载"),
        Control(kItemListBox, Kind::ListBox).In(kTabs, kListPage).At(0, 0, 608, kItemListBoxHeight),
        Control(kItemListView, Kind::ListView).In(kTabs, kListPage).At(0, 0, 608, kItemListViewHeight),
        // "全选" on the left comes before the button in the Tab key's order, as it is read.
        Control(kSelectAllCheckBox, Kind::CheckBox).In(kTabs, kListPage).At(0, 444, 80, 16).Caption(L"全选"),
        Control(kSelectUpdatableCheckBox, Kind::CheckBox)
            .In(kTabs, kListPage)
            .At(84, 444, 100, 16)
            .Caption(L"全选可更新"),
        // Right of the button, where the ticks of every category are counted.
        Control(kTickedCountLabel, Kind::TransparentLabel)
            .In(kTabs, kListPage)
            .At(392, 440, 104, 24)
            .Caption(L"已选 0 个"),
        Control(kDownloadTickedButton, Kind::PictureButton)
            .In(kTabs, kListPage)
            .At(192, 424, 192, 40)
            .Caption(L"下载选中软件"),
        ProgressLabel(kNoticeLabel).At(16, 260, 560, 24),
        ProgressLabel(kSpeedCaption).At(16, 288, 56, 24).Caption(L"下载速度:"),
        ProgressLabel(kSpeedLabel).At(72, 288, 187, 24).Caption(L"正在获取..."),
        ProgressLabel(kAmountCaption).At(264, 288, 55, 24).Caption(L"已经下载:"),
        ProgressLabel(kDoneLabel).At(320, 288, 104, 24).Caption(L"正在获取..."),
        ProgressLabel(kPathCaption).At(16, 312, 56, 24).Caption(L"下载路径:"),
        ProgressLabel(kPathLabel).At(72, 312, 187, 24).Caption(L"正在获取..."),
        ProgressLabel(kTotalCaption).At(264, 312, 55, 24).Caption(L"总共大小:"),
        ProgressLabel(kTotalSizeLabel).At(320, 312, 112, 24).Caption(L"正在获取..."),
        ProgressLabel(kProgressCaption).At(432, 312, 56, 24).Caption(L"下载进度:"),
        ProgressLabel(kPercentLabel).At(488, 312, 51, 26).Caption(L"0%"),
        Control(kBarFrame, Kind::PictureBox)
            .In(kTabs, kDownloadPage)
            .At(16, 336, 560, 16)
            .Styled(BarFrameLook()),
        Control(kBar, Kind::TransparentLabel).In(kBarFrame).At(0, 0, 1, 16).Styled(ColourLook(kBrandBlue)),
        ProgressLabel(kItemCaption).At(16, 352, 56, 24).Caption(L"正在下载:"),
        ProgressLabel(kTimeLeftCaption).At(432, 288, 56, 24).Caption(L"剩余时间:"),
        ProgressLabel(kTimeLeftLabel).At(488, 288, 88, 24).Caption(L"正在获取..."),
        ProgressLabel(kItemLabel).At(72, 352, 440, 24).Caption(L"正在获取..."),
        ProgressLabel(kJobCountLabel).At(520, 352, 56, 24),
        Control(kCancelButton, Kind::PictureButton)
            .In(kTabs, kDownloadPage)
            .At(244, 392, 120, 32)
            .Caption(L"取消下载")
            .Styled(CancelButtonLook()),
        Control(kOutputBox, Kind::EditBox).In(kTabs, kDownloadPage).At(0, 500, 608, 100),
        Control(kRunAfterDownloadCheckBox, Kind::CheckBox).At(32, 504, 128, 24).Caption(L"下载后运行软件"),
        Control(kLeftFrame, Kind::PictureBox).At(0, 0, 1, 550).Styled(frame),
        Control(kRightFrame, Kind::PictureBox).At(809, 0, 1, 550).Styled(frame),
        Control(kTopFrame, Kind::PictureBox).At(0, 0, 810, 1).Styled(frame),
        Control(kBottomFrame, Kind::PictureBox).At(0, 539, 810, 1).Styled(frame),
        // The loading panel starts over the whole window below the title bar
        // (kPanelOverWindow); PlaceLoadingPanel moves it.
        Control(kPanel, Kind::PictureBox)
            .At(kPanelOverWindow.left, kTitleBarHeight, kPanelOverWindow.width, 483)
            .Styled(ColourLook(RGB(255, 255, 255))),
        Control(kPanelPicture, Kind::PictureBox).In(kPanel).At(0, 96, kPanelOverWindow.width, 168),
        Control(kPanelText, Kind::TransparentLabel)
            .In(kPanel)
            .At(0, 263, kPanelOverWindow.width, kPanelTextHeight)
            .Caption(kLoadingText)
            .Styled(PanelTextLook()),
        Control(kRetryButton, Kind::PictureButton)
            .In(kPanel)
            .At(kPanelOverWindow.retryLeft, 312, 137, 32)
            .Caption(L"重新获取")
            .Hidden(),
    };
}

// Single mode shows only the list box. Multi mode shows the list view with its two check boxes,
// count label and download button. The menu then offers the other mode.
void ApplyUiMode(int mode) {
    form::Form& f = State().mainForm;
    bool multi = mode == kUiModeMulti;
    SetMenuCaption(multi ? kSwitchToSingle : kSwitchToMulti);
    f.SetVisible(kItemListBox, !multi);
    for (const wchar_t* name : {kDownloadTickedButton, kSelectAllCheckBox, kSelectUpdatableCheckBox,
                                kTickedCountLabel, kItemListView})
        f.SetVisible(name, multi);
}

// Any mode other than multi switches to multi. The new mode is stored, applied, then the catalog
// is loaded again to fill the list now shown.
void SwitchUiMode() {
    AppState& s = State();
    s.uiMode = s.uiMode == kUiModeMulti ? kUiModeSingle : kUiModeMulti;
    RememberChoice(kModeChoice, s.uiMode == kUiModeMulti ? L"2" : L"1");
    ApplyUiMode(s.uiMode);
    ReloadCatalog();
}

// The picture and text span the panel's full width; the retry button is moved on its own.
void PlaceLoadingPanel(const PanelPlace& place) {
    form::Form& f = State().mainForm;
    f.SetLeft(kPanel, place.left);
    f.SetWidth(kPanel, place.width);
    f.SetWidth(kPanelPicture, place.width);
    f.SetWidth(kPanelText, place.width);
    f.SetLeft(kRetryButton, place.retryLeft);
}

// Lists the menu's captions in order, with "-" for a separator and the text after a tab dropped;
// for example "刷新列表\tF5" gives "刷新列表". Each caption is read into a 64-character buffer.
std::vector<std::wstring> MenuCaptions() {
    std::vector<std::wstring> captions;
    int n = GetMenuItemCount(State().menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW mi = {sizeof mi, MIIM_FTYPE | MIIM_STRING};
        mi.dwTypeData = text;
        mi.cch = 64;
        GetMenuItemInfoW(State().menu, i, TRUE, &mi);
        std::wstring caption = text;
        caption = caption.substr(0, caption.find(L'\t'));  // without its key
        captions.push_back((mi.fType & MFT_SEPARATOR) ? L"-" : caption);
    }
    return captions;
}

bool CreateMainWindow(HWND owner) {
    AppState& s = State();
    form::Form& f = s.mainForm;
    // The view is reset before creation, so no ticks or rows of an earlier window carry over.
    s.mainView = MainWindowView();  // a new window keeps nothing of an earlier one's: no ticks
    // On failure nothing after this runs and the caller gets false.
    if (!f.Create(s.caption.c_str(), kWindowWidth, kWindowHeight, MainWindowControls(), owner,
                  RGB(255, 255, 255)))
        return false;
    // The menu must exist before ApplyUiMode, which renames its switch entry.
    s.menu = BuildMenu();
    SetButtonPictures();
    AddListViewColumns();
    BindMainWindow();

    // The creation sequence proper.
    f.SetBackground(kTabs, RGB(255, 255, 255));
    // Replaces the extended style with WS_EX_APPWINDOW, which gives this owned window its own
    // taskbar button.
    SetWindowLongW(f.Handle(), GWL_EXSTYLE, WS_EX_APPWINDOW);
    if (s.branding.present) {
        DeleteMenu(s.menu, kMenuAbout, MF_BYCOMMAND);
        // After the About entry is gone, its separator is the last item, found by the new count
        // minus one.
        DeleteMenu(s.menu, GetMenuItemCount(s.menu) - 1, MF_BYPOSITION);  // the separator before it
    }
    AttachCustomControls();
    std::wstring mode = RememberedChoice(kModeChoice);
    // The mode comes from the stored choice first, then from UIType in the [Config] section of
    // config.ini; UiModeFromSetting decides for any other text.
    if (sys::IsBlank(mode))
        mode =
            catalog::ReadValue(sys::JoinPath(sys::ProgramDirectory(), L"config.ini"), L"Config", L"UIType");
    s.uiMode = UiModeFromSetting(mode);
    ApplyUiMode(s.uiMode);
    std::wstring runAfter = RememberedChoice(RunAfterChoice().c_str());
    // With no stored choice, the check box keeps the state it was created with.
    if (!sys::IsBlank(runAfter)) f.SetChecked(kRunAfterDownloadCheckBox, runAfter == L"1");

    SetWindowTextW(f.Handle(), s.caption.c_str());
    f.SetText(kTitleLabel, s.caption);

    // The work directory is made, owner-only, before the downloader executable is written into it.
    sys::EnsureDirectory(sys::WorkDirectory(), sys::FolderRights::OwnerOnly);
    WriteDownloaderExecutable();

    // Row pictures are sized for the current DPI here, as ScaleLists does on later DPI changes.
    s.mainView.ScaleRowPictures(f.Scaled(kListPictureSize));
    f.Focus(kCategoryTree);  // the keyboard starts on the categories
    s.searching = false;     // a new window's search field is empty
    s.categoryBeforeSearch.clear();
    // The loader is set up and the load started only at the end, once the controls, mode and
    // bindings are all in place.
    SetUpLoader();
    StartCatalogLoad();
    return true;
}

// Opens an unbranded main window on the given address, with no owner, shown without activation;
// returns its handle, or null when creation fails.
HWND OpenMainWindowOn(const std::wstring& address) {
    AppState& s = State();
    s.branding = {};
    s.caption = CaptionFor(s.branding);
    s.catalogAddress = address;
    // The list box must attach to this new window's control rather than an earlier window's.
    s.itemListBox.ResetAttached();  // the list box of this window, not an earlier one's
    if (!CreateMainWindow(nullptr)) return nullptr;
    ShowWindow(s.mainForm.Handle(), SW_SHOWNA);
    return s.mainForm.Handle();
}

// Selects the tree row at index and lists its category through OnCategorySelected; false when the
// tree has no row there.
bool PickCategory(int index) {
    form::TreeView tree = State().mainForm.Tree(kCategoryTree);
    if (!tree.SelectAt(index)) return false;
    OnCategorySelected({tree.SelectedText(), true, false});
    return true;
}

// In multi mode the list view's row count. Otherwise rows are probed until RowAt gives nothing;
// three rows give RowAt(0) to RowAt(2) and a stop at 3.
int ListedRowCount() {
    AppState& s = State();
    if (s.uiMode == kUiModeMulti) return s.mainForm.List(kItemListView).RowCount();
    int rows = 0;
    while (s.itemListBox.RowAt(rows)) ++rows;
    return rows;
}

}  // namespace app
