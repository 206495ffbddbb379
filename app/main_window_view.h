// The main window as the catalog loader, the item lists and the download flows see
// it: their view interfaces, implemented on its controls.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/loader_view.h"
#include "download/download_view.h"
#include "form/list_view.h"

namespace app {

class MainWindowView final : public catalog::LoaderView, public download::DownloadView {
public:
    // Both views.
    bool WindowOpen() override;

    // Both views: the loader and the item lists, and the starts in turn.
    void RunOnUiThread(const std::function<void()>& step) override;
    bool OnUiThread() override;
    void ShowLoadingPanel() override;
    void ShowPanel(const catalog::PanelNotice& notice) override;
    void HidePanel() override;
    void ShowRefreshNotice(const std::wstring& text) override;
    void ClearCategoryTree() override;
    std::wstring FillCategoryTree(const std::vector<std::wstring>& categories) override;
    std::wstring ListedSearch() override;
    bool AskStartupPassword(std::wstring& entered) override;
    void RefuseStartupPassword() override;
    void EndProgram() override;
    catalog::UiMode ListMode() override;
    void BeginItemList(std::shared_ptr<const catalog::IniDoc> catalog, size_t rows) override;
    void AddItemRow(const catalog::ItemListRow& row) override;
    void EndItemList() override;
    void ShowItemPicture(const std::wstring& title, const sys::SharedBytes& picture) override;

    // The download flows and the progress monitor.
    void ShowDownloadPage(const std::wstring& downloadDirectory) override;
    void ShowListPage() override;
    void ShowJobTitle(const std::wstring& title) override;
    void SetOutputText(const std::wstring& text) override;
    std::wstring OutputText() override;
    void ShowProgress(const download::ProgressReadout& readout) override;
    void SetProgressBar(int percent) override;
    void ShowNotice(const std::wstring& text) override;
    void ShowVerifying() override;
    void ResetProgress() override;
    void ShowJobCount(int n, int m) override;
    void ShowInstalling(const std::wstring& title, int n, int m) override;
    void ProgressEnded(bool failed) override;
    void SetProgressTimer(int periodMs) override;
    void Tell(const std::wstring& text, download::MessageKind kind, bool topMost) override;
    bool Ask(const std::wstring& text, Question question) override;
    download::FolderChoice ChooseFolder(const std::wstring& prompt, const std::wstring& initial) override;
    bool RunAfterDownload() override;
    HWND OwnerWindow() override;
    std::vector<std::wstring> TickedTitles() override;
    void Untick(const std::vector<std::wstring>& titles) override;
    void ListShownAgain() override;

    // The tree's last item, "可更新 (n)", for the n items with an update that the
    // multi-task list shows; none in single-download mode or when there are none.
    void ShowUpdatesInTree();
    // The tree's item of that text lists the items with an update, not a category.
    bool IsUpdatesItem(const std::wstring& text) const { return !text.empty() && text == updatesItem_; }

    // Ticks or clears the items of these titles, shown or not (the multi-task list).
    void SetTicks(const std::vector<std::wstring>& titles, bool tick);

    // The multi-task list's rows as it draws them: their texts and ticks.
    form::RowSource MultiTaskRows();
    // The multi-task list's image for a row being drawn.
    int RowPicture(int row);
    // The multi-task list's pictures at size pixels square (at the window's DPI),
    // its check boxes in the middle of rows that high.
    void ScaleRowPictures(int size);

private:
    std::wstring RowTitle(int row) const;
    std::wstring RowText(int row, int column) const;
    // "已选 n 个": the ticks of every category.
    void ShowTickedCount();

    // The ticked items of the multi-task list by title: a tick belongs to the item, and
    // stays while other categories or a search are listed.
    std::set<std::wstring> ticked_;
    // The catalog listed, and the place in it (IniDoc::sections) of each multi-task row.
    std::shared_ptr<const catalog::IniDoc> listed_;
    std::vector<uint32_t> rowSections_;
    std::unordered_map<std::wstring, int> rowOfTitle_;  // made when a row's picture arrives
    // The multi-task list's image of each distinct picture (by its digest) of the list shown.
    std::map<std::string, int> listImages_;
    // Each row's image once known: the list asks again when it asks a row's name too.
    std::vector<int> rowImages_;
    int pictureSize_ = 32;
    int shownPercent_ = 0;  // the bar's share, for the taskbar button
    // The category chosen before the tree was emptied, and the tree it was chosen in.
    std::wstring keptCategory_;
    std::wstring updatesItem_;  // the text of the tree's "可更新 (n)", empty when none
    HWND keptCategoryTree_ = nullptr;
};

}  // namespace app
