/*
 * The main window's side of the catalog loader and the download flows: MainWindowView shows the
 * loading panel, fills the category tree and the list of the current mode, draws download progress
 * and asks the user questions, all through State().mainForm. A list is filled by BeginItemList,
 * one AddItemRow per item, then EndItemList, with the mode's list not redrawn in between. In
 * single-download mode each row goes straight into the item list box; in multi-task mode only the
 * row's section is kept, with the catalog document in listed_, and the list view asks for text,
 * ticks and pictures as rows are drawn. Ticks are kept by title in ticked_, so they outlast a
 * change of category and are counted across all categories.
 */
#include "app/main_window_view.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/app_events.h"
#include "app/app_state.h"
#include "app/folder_browser.h"
#include "app/main_window.h"
#include "app/main_window_controls.h"
#include "app/taskbar_progress.h"
#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "catalog/item_list.h"
#include "download/messages.h"
#include "download/progress_monitor.h"
#include "form/input_box.h"
#include "form/message_box.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/digest.h"
#include "sys/gdi.h"

namespace app {

namespace {

// Shown while a figure is not known yet; ProgressEnded compares labels against this text to
// replace it with "-".
const wchar_t kFetchingText[] = L"正在获取...";

form::Form& Window() {
    return State().mainForm;
}

// An empty value leaves the label as it was, so a readout missing a figure keeps the last one
// shown.
void SetIfAny(const wchar_t* label, const std::wstring& value) {
    if (!value.empty()) Window().SetText(label, value);
}

// A square bitmap of the picture on white, for the list view's picture group.
sys::GdiObject SmallPicture(const std::string& bytes, int size) {
    // A picture that does not decode falls back to the default icon resource; if that fails too,
    // the square stays plain white.
    sys::OffScreenBuffer buffer(size, size);
    RECT r = {0, 0, size, size};
    FillRect(buffer.dc(), &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    std::unique_ptr<form::Picture> picture = form::Picture::FromBytes(bytes);
    if (!picture) picture = form::Picture::FromBytes(form::ResourceBytes(IDR_ICON_DEFAULT));
    // A narrow margin keeps a picture that fills its square clear of the check box.
    int margin = size / 16;
    // For a size of 32 the margin is 2, so the picture is drawn in the square from 2 to 30.
    RECT inner = {margin, margin, size - margin, size - margin};
    if (picture) picture->Draw(buffer.dc(), inner);
    return buffer.TakeBitmap();
}

}  // namespace

bool MainWindowView::WindowOpen() {
    return IsWindow(Window().Handle()) != FALSE;
}

void MainWindowView::RunOnUiThread(const std::function<void()>& step) {
    Window().RunOnUiThread(step);
}

// True only on the thread that created the main window.
bool MainWindowView::OnUiThread() {
    return GetWindowThreadProcessId(Window().Handle(), nullptr) == GetCurrentThreadId();
}

void MainWindowView::ShowLoadingPanel() {
    // Before the first load nothing else is shown, so the panel covers the whole window and the
    // list page is brought forward behind it.
    PlaceLoadingPanel(kPanelOverWindow);
    ShowPanel({IDR_LOADING, kLoadingText, false});
    Window().SetCurrentPage(kTabs, kListPage);
}

void MainWindowView::ShowPanel(const catalog::PanelNotice& notice) {
    form::Form& f = Window();
    f.SetVisible(kPanel, true);
    f.SetPicture(kPanelPicture, form::ResourceBytes(notice.picture));
    // With a reason, the text takes the taller height and a second line after a line break.
    f.SetHeight(kPanelText, notice.reason.empty() ? kPanelTextHeight : kPanelTextHeightWithReason);
    f.SetText(kPanelText, notice.reason.empty() ? notice.text : notice.text + L"\r\n" + notice.reason);
    // The retry button is only ever made visible here, never hidden.
    if (notice.retry) f.SetVisible(kRetryButton, true);
}

void MainWindowView::HidePanel() {
    Window().SetVisible(kPanel, false);
}

void MainWindowView::ShowRefreshNotice(const std::wstring& text) {
    form::Form& f = Window();
    f.SetText(kRefreshNotice, text);
    f.SetVisible(kRefreshNotice, !text.empty());
    // An empty text hides the notice and gives the tree its full height back.
    f.SetHeight(kCategoryTree, text.empty() ? kTreeHeight : kTreeHeightWithNotice);
}

void MainWindowView::ClearCategoryTree() {
    form::TreeView tree = Window().Tree(kCategoryTree);
    std::wstring chosen = tree.SelectedText();
    // The pick and the tree's handle are remembered only when something is chosen, so clearing an
    // empty tree keeps the earlier pick; the handle ties it to this tree window, and a tree
    // created again starts at its first category.
    if (!chosen.empty()) keptCategory_ = chosen, keptCategoryTree_ = tree.Handle();
    tree.Clear();
    // The updates item went with the tree's items, so ShowUpdatesInTree must add it anew.
    updatesItem_.clear();
}

// A catalog loaded again (a mode switch, a retry) keeps the category chosen before,
// while it is still there; the first one otherwise. During a search none is chosen:
// the search's end chooses the one chosen before it.
std::wstring MainWindowView::FillCategoryTree(const std::vector<std::wstring>& categories) {
    form::TreeView tree = Window().Tree(kCategoryTree);
    for (const std::wstring& name : categories) tree.AddItem(name);
    // The updates item, if any, comes after every category.
    ShowUpdatesInTree();
    if (State().searching) return {};
    // Only a category is kept: the loader lists what it chooses as a category.
    auto kept = keptCategoryTree_ == tree.Handle()
                    ? std::find(categories.begin(), categories.end(), keptCategory_)
                    : categories.end();
    // A selection by the program: the loader lists the category itself, once.
    if (!tree.SelectAt(kept == categories.end() ? 0 : int(kept - categories.begin()))) return {};
    // Reached only when SelectAt succeeded; for categories {A, B, C} with B kept, index 1 is
    // chosen, with B gone index 0, and an empty catalog chooses nothing and returns an empty name.
    return tree.SelectedText();
}

void MainWindowView::ShowUpdatesInTree() {
    // Single-download mode always counts 0, so no updates item exists there; in multi-task mode 3
    // updatable titles give "可更新 (3)".
    size_t count = State().uiMode == kUiModeMulti ? catalog::UpdatableTitles().size() : 0;
    std::wstring text = count ? L"可更新 (" + std::to_wstring(count) + L")" : std::wstring();
    // An unchanged text leaves the tree untouched, so repeated calls are cheap.
    if (text == updatesItem_) return;
    form::TreeView tree = Window().Tree(kCategoryTree);
    // No item yet: add one; empty text: remove the old item; otherwise rename it in place.
    if (updatesItem_.empty())
        tree.AddItem(text);
    else if (text.empty())
        tree.Remove(updatesItem_);
    else
        tree.Rename(updatesItem_, text);  // chosen or not, it stays so
    updatesItem_ = text;
}

std::wstring MainWindowView::ListedSearch() {
    return State().searching ? Window().GetText(kSearchBox) : std::wstring();
}

bool MainWindowView::AskStartupPassword(std::wstring& entered) {
    return form::AskText(Window().Handle(), L"请输入启动密码", L"", true, entered);
}

void MainWindowView::RefuseStartupPassword() {
    // The window is hidden before the refusal is shown, so only the message is left on screen.
    ShowWindow(Window().Handle(), SW_HIDE);
    form::ShowMessage(L"密码输入错误！", MB_OK | MB_ICONEXCLAMATION);
}

// At once, with the code the launcher ends with after the window's loop: the loader,
// waiting for this step, never gets to list the catalog.
void MainWindowView::EndProgram() {
    std::exit(0);
}

catalog::UiMode MainWindowView::ListMode() {
    return State().uiMode;
}

// The control the current mode lists into, for redraw switching.
const wchar_t* ModeList() {
    return State().uiMode == kUiModeMulti ? kItemListView : kItemListBox;
}

void MainWindowView::BeginItemList(std::shared_ptr<const catalog::IniDoc> catalog, size_t rows) {
    AppState& s = State();
    s.mainForm.SetRedraw(ModeList(), false);
    // The cached pictures refer to rows of the previous list, so they are dropped before any new
    // row is added.
    listImages_.clear();
    rowImages_.clear();
    if (s.uiMode == kUiModeMulti) {
        s.mainForm.List(kItemListView).Clear();
        // Holding the document keeps it alive for the rows drawn later, while listed_ points at
        // it.
        listed_ = std::move(catalog);
        rowSections_ = {};
        // Built again lazily by ShowItemPicture, only if a picture arrives for this list.
        rowOfTitle_.clear();
        rowSections_.reserve(rows);
        s.mainForm.List(kItemListView)
            .SetSmallImages(ImageList_Create(pictureSize_, pictureSize_, ILC_COLOR32, 0, 16));
        s.mainForm.SetChecked(kSelectAllCheckBox, false);  // none of the new rows is ticked
    } else {
        s.itemListBox.Clear();
        s.itemListBox.Reserve(int(rows));
    }
    // The panel now leaves the category tree usable and covers only the list area.
    PlaceLoadingPanel(kPanelOverList);
}

void MainWindowView::AddItemRow(const catalog::ItemListRow& row) {
    AppState& s = State();
    if (s.uiMode != kUiModeMulti) {
        // An item without a download address is an information row, without a button.
        controls::ButtonKind kind =
            row.downloadable ? controls::ButtonKind::Download : controls::ButtonKind::NoButton;
        int added = s.itemListBox.AddItem(0, false, row.picture, row.title, row.description, kind);
        if (!row.state.empty()) s.itemListBox.SetItemState(added, row.state, row.updatable);
        return;
    }
    // The row is drawn from the catalog when it is shown: a long list fills at once.
    rowSections_.push_back(row.section);
}

std::wstring MainWindowView::RowTitle(int row) const {
    // Outside the rows, or with no catalog listed, the title is empty, which callers treat as no
    // row.
    if (!listed_ || row < 0 || row >= (int)rowSections_.size()) return {};
    return catalog::SectionNameIn(*listed_, rowSections_[row]);
}

std::wstring MainWindowView::RowText(int row, int column) const {
    std::wstring title = RowTitle(row);
    // An empty title answers every column, so the catalog is never read for a missing row.
    if (column == kItemListViewTitleColumn || title.empty()) return title;
    if (column == kItemListViewStateColumn)
        return catalog::StateText(catalog::ItemInstalledState(
            [&](const wchar_t* key) { return catalog::ReadValueIn(*listed_, title, key); }));
    // Indexed by column: 2 reads "Time", 3 "Bit", 4 "describe"; column 0 shows no text, and
    // columns 1 and 5 are answered above.
    const wchar_t* keys[] = {nullptr, nullptr, L"Time", L"Bit", L"describe"};  // by column
    if (column < 0 || column >= int(sizeof keys / sizeof *keys) || !keys[column]) return {};
    return catalog::ReadValueIn(*listed_, title, keys[column]);
}

form::RowSource MainWindowView::MultiTaskRows() {
    // The list view's three callbacks: a cell's text, a row's tick as it is drawn, and a tick the
    // user changed.
    return {[this](int row, int column) { return RowText(row, column); },
            [this](int row) { return ticked_.count(RowTitle(row)) > 0; },
            [this](int row, bool ticked) {
                std::wstring title = RowTitle(row);
                // A tick on a row without a title is ignored.
                if (title.empty()) return;
                if (ticked)
                    ticked_.insert(title);
                else
                    ticked_.erase(title);
                ShowTickedCount();
            }};
}

void MainWindowView::SetTicks(const std::vector<std::wstring>& titles, bool tick) {
    for (const std::wstring& title : titles) {
        if (tick)
            ticked_.insert(title);
        else
            ticked_.erase(title);
    }
    // No tick is stored in the rows themselves, so they are redrawn to show the new ticks.
    Window().List(kItemListView).RedrawRows();  // the rows read their ticks as they are drawn
    ShowTickedCount();                          // ticks of items not shown count too
}

// One picture in the image list for all the rows that show the same one.
int MainWindowView::RowPicture(int row) {
    // -1 tells the list view that a row outside the list has no picture.
    if (row < 0 || row >= (int)rowSections_.size()) return -1;
    if (row < (int)rowImages_.size() && rowImages_[row] >= 0) return rowImages_[row];
    form::ListView list = State().mainForm.List(kItemListView);
    sys::SharedBytes bytes = catalog::MultiTaskRowPicture(RowTitle(row));
    // The SHA-256 of the picture bytes keys the image list, so a hundred rows showing the same
    // picture add a single image.
    sys::Sha256 digest;
    digest.Add(bytes->data(), bytes->size());
    std::string key = digest.Finish();
    auto known = listImages_.find(key);
    int image = known != listImages_.end() ? known->second : -1;
    if (image < 0) {
        sys::GdiObject bitmap = SmallPicture(*bytes, pictureSize_);
        image = list.AddSmallImage(static_cast<HBITMAP>(bitmap.get()));
        listImages_[key] = image;
    }
    // The per-row cache grows on demand, new slots -1; the first row drawn being row 40 makes it
    // 41 long.
    if (row >= (int)rowImages_.size()) rowImages_.resize(row + 1, -1);
    rowImages_[row] = image;
    return image;
}

void MainWindowView::ShowItemPicture(const std::wstring& title, const sys::SharedBytes& picture) {
    AppState& s = State();
    if (s.uiMode != kUiModeMulti) {
        s.itemListBox.SetPicture(title, picture);
        return;
    }
    // The multi-task row reads its picture file again when next drawn.
    if (rowOfTitle_.empty())  // once per list, and only for lists whose pictures come later
        for (int i = 0; i < (int)rowSections_.size(); ++i) rowOfTitle_.emplace(RowTitle(i), i);
    auto shown = rowOfTitle_.find(title);
    if (shown == rowOfTitle_.end()) return;
    int row = shown->second;
    // Only this row's cache slot is reset; its next RowPicture reads the picture again and may add
    // a new image.
    if (row < (int)rowImages_.size()) rowImages_[row] = -1;
    s.mainForm.List(kItemListView).ForgetRowPicture(row);
}

// Used when the row picture size changes: every cached image is dropped and a new image list of
// that size replaces the old one.
void MainWindowView::ScaleRowPictures(int size) {
    pictureSize_ = size;
    listImages_.clear();
    rowImages_.clear();
    form::ListView list = Window().List(kItemListView);
    list.SetSmallImages(ImageList_Create(size, size, ILC_COLOR32, 0, 16));
    list.ForgetRowPictures();
    list.CentreCheckBoxes(size);
}

void MainWindowView::EndItemList() {
    AppState& s = State();
    // The list view is told its row count only here, once all rows are known.
    if (s.uiMode == kUiModeMulti) s.mainForm.List(kItemListView).SetRowCount(int(rowSections_.size()));
    s.mainForm.SetRedraw(ModeList(), true);
    if (s.uiMode == kUiModeMulti) s.mainForm.MarkFirstRowIfFocused(kItemListView);
}

void MainWindowView::ShowDownloadPage(const std::wstring& downloadDirectory) {
    form::Form& f = Window();
    f.SetCurrentPage(kTabs, kDownloadPage);
    f.SetText(kSpeedLabel, kFetchingText);
    f.SetText(kPathLabel, downloadDirectory);
    // A count of 0 of 0 leaves the job count blank until a multi-task run sets it.
    ShowJobCount(0, 0);
}

void MainWindowView::ShowListPage() {
    Window().SetCurrentPage(kTabs, kListPage);
    // The taskbar button stops showing any progress.
    Taskbar().Show(Window().Handle(), TaskbarProgress::State::None, 0);
}

void MainWindowView::ResetProgress() {
    form::Form& f = Window();
    f.SetText(kItemCaption, L"正在下载:");
    for (const wchar_t* label : {kSpeedLabel, kDoneLabel, kTotalSizeLabel, kTimeLeftLabel})
        f.SetText(label, kFetchingText);
    f.SetText(kPercentLabel, L"0%");
    f.SetText(kNoticeLabel, L"");
    f.SetText(kOutputBox, L"");
    SetProgressBar(0);
    // Reset so a failure before the bar ever moved shows the error state at 0.
    shownPercent_ = 0;
    Taskbar().Show(f.Handle(), TaskbarProgress::State::Normal, 0);
}

void MainWindowView::ShowJobCount(int n, int m) {
    // m of 0 blanks the label; 2 of 5 shows "2/5".
    Window().SetText(kJobCountLabel, m > 0 ? std::to_wstring(n) + L"/" + std::to_wstring(m) : L"");
}

void MainWindowView::ShowInstalling(const std::wstring& title, int n, int m) {
    form::Form& f = Window();
    f.SetText(kItemCaption, L"正在安装:");
    f.SetText(kItemLabel, title);
    for (const wchar_t* label :
         {kSpeedLabel, kDoneLabel, kTotalSizeLabel, kTimeLeftLabel, kPercentLabel, kNoticeLabel, kOutputBox})
        f.SetText(label, L"");
    SetProgressBar(0);
    ShowJobCount(n, m);
}

void MainWindowView::ProgressEnded(bool failed) {
    form::Form& f = Window();
    HWND window = f.Handle();
    // On failure only labels still saying they are fetching get "-"; figures already known stay.
    if (failed) {
        // The taskbar keeps the last percent the bar showed, now in the error state.
        Taskbar().Show(window, TaskbarProgress::State::Error, shownPercent_);
        // Nothing still says it is being fetched, will end soon or is tried again behind
        // the failure's message.
        for (const wchar_t* label : {kDoneLabel, kTotalSizeLabel})
            if (f.GetText(label) == kFetchingText) f.SetText(label, L"-");
        f.SetText(kTimeLeftLabel, L"-");
        f.SetText(kSpeedLabel, L"下载失败");
    }
    f.SetText(kNoticeLabel, L"");
    // Said where the user looks when the program is not in front.
    if (GetForegroundWindow() != window) {
        FLASHWINFO flash = {sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 3, 0};
        FlashWindowEx(&flash);
    }
}

void MainWindowView::ShowJobTitle(const std::wstring& title) {
    Window().SetText(kItemLabel, title);
}

void MainWindowView::SetOutputText(const std::wstring& text) {
    Window().SetText(kOutputBox, text);
}

std::wstring MainWindowView::OutputText() {
    return Window().GetText(kOutputBox);
}

void MainWindowView::ShowProgress(const download::ProgressReadout& r) {
    form::Form& f = Window();
    f.SetText(kSpeedCaption, L"下载速度:");
    f.SetText(kProgressCaption, r.progressCaption);
    f.SetText(kAmountCaption, r.amountCaption);
    f.SetText(kItemCaption, r.itemCaption);
    // Without moveBar, the bar, shownPercent_ and the taskbar are left as they were.
    if (r.moveBar) {
        SetProgressBar(r.barPercent);
        shownPercent_ = r.barPercent;
        Taskbar().Show(f.Handle(), TaskbarProgress::State::Normal, r.barPercent);
    }
    SetIfAny(kTimeLeftLabel, r.eta);
    SetIfAny(kTotalSizeLabel, r.total);
    SetIfAny(kDoneLabel, r.done);
    SetIfAny(kSpeedLabel, r.speed);
    if (!r.percent.empty()) f.SetText(kPercentLabel, r.percent + L"%");
}

void MainWindowView::SetProgressBar(int percent) {
    form::Form& f = Window();
    RECT frame = f.Bounds(kBarFrame);
    // The bar's width comes from the frame's width; the progress value is clamped, so 130 gives
    // 100 and -5 gives 0.
    f.SetWidth(kBar, download::ProgressBarWidth(percent, frame.right - frame.left));
    f.SetProgressValue(kBarFrame, std::max(0, std::min(percent, 100)));
}

void MainWindowView::ShowNotice(const std::wstring& text) {
    // The text is set only when it differs, so the same notice repeated leaves the label alone.
    if (Window().GetText(kNoticeLabel) != text) Window().SetText(kNoticeLabel, text);
}

void MainWindowView::ShowVerifying() {
    Window().SetText(kSpeedLabel, download::kVerifyingText);
}

void MainWindowView::SetProgressTimer(int periodMs) {
    Window().SetTimerPeriod(periodMs);
}

void MainWindowView::Tell(const std::wstring& text, download::MessageKind kind, bool topMost) {
    // Any kind other than Information and Warning gets the error icon.
    UINT icon = kind == download::MessageKind::Information ? MB_ICONINFORMATION
                : kind == download::MessageKind::Warning   ? MB_ICONWARNING
                                                           : MB_ICONERROR;
    form::ShowMessage(text, MB_OK | icon, topMost);
}

bool MainWindowView::Ask(const std::wstring& text, Question question) {
    // Every question is shown top-most; Retry or Yes gives true, anything else false.
    if (question == Question::RetryOrCancel)
        return form::ShowMessage(text, MB_RETRYCANCEL | MB_ICONWARNING, true) == IDRETRY;
    UINT icon = question == Question::YesOrNoWarning ? MB_ICONWARNING : MB_ICONQUESTION;
    return form::ShowMessage(text, MB_YESNO | icon, true) == IDYES;
}

download::FolderChoice MainWindowView::ChooseFolder(const std::wstring& prompt, const std::wstring& initial) {
    return BrowseForFolder(Window().Handle(), prompt, initial);
}

bool MainWindowView::RunAfterDownload() {
    return Window().IsChecked(kRunAfterDownloadCheckBox);
}

HWND MainWindowView::OwnerWindow() {
    return Window().Handle();
}

void MainWindowView::Untick(const std::vector<std::wstring>& titles) {
    // With nothing to untick, the select-all box keeps its state.
    if (titles.empty()) return;
    SetTicks(titles, false);
    Window().SetChecked(kSelectAllCheckBox, false);  // not all are ticked any more
}

void MainWindowView::ListShownAgain() {
    app::ListShownAgain();
}

void MainWindowView::ShowTickedCount() {
    // ticked_ holds ticks of every category, so 3 ticks anywhere show "已选 3 个".
    Window().SetText(kTickedCountLabel, L"已选 " + std::to_wstring(ticked_.size()) + L" 个");
}

// Every ticked item, also of the categories not shown, in catalog order; items the
// catalog no longer has are left out.
std::vector<std::wstring> MainWindowView::TickedTitles() {
    std::vector<std::wstring> titles;
    if (ticked_.empty()) return titles;
    // Walking the current catalog's sections gives catalog order and drops titles the catalog
    // lacks.
    for (const std::wstring& title : catalog::IniSnapshot(catalog::CurrentCatalog().doc).SectionNames())
        if (ticked_.count(title)) titles.push_back(title);
    return titles;
}

}  // namespace app
