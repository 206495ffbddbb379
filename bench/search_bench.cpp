// How long a search takes over catalogs of 5000 and 50,000 items: the whole of what
// typing into the search field runs (every item's title and descriptions matched,
// the rows found built), into a view that keeps the rows and draws nothing. Each
// figure is the best of several runs, for a word found in one item of ten, a Latin
// word in another letter case and a word found nowhere.
//
// The first search of a catalog also makes its index (the folded texts of its items),
// once: that run is shown beside the best.
//
//   search_bench.exe        exits with 1 when 5000 or 50,000 items take 50 ms or more
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/wall_clock.h"
#include "catalog/catalog_loader.h"
#include "catalog/item_list.h"
#include "sys/file_bytes.h"
#include "sys/gbk.h"

namespace {

const double kMaxSeconds = 0.050;
const int kRuns = 5;

// A view that only counts the rows it is given.
class CountingView : public catalog::LoaderView {
public:
    explicit CountingView(catalog::UiMode mode) : mode_(mode) {}
    int rows = 0;
    void RunOnUiThread(const std::function<void()>& step) override { step(); }
    bool OnUiThread() override { return true; }
    bool WindowOpen() override { return true; }
    void ShowLoadingPanel() override {}
    void ShowPanel(const catalog::PanelNotice&) override {}
    void HidePanel() override {}
    void ShowRefreshNotice(const std::wstring&) override {}
    void ClearCategoryTree() override {}
    std::wstring FillCategoryTree(const std::vector<std::wstring>&) override { return {}; }
    bool AskStartupPassword(std::wstring&) override { return false; }
    void RefuseStartupPassword() override {}
    void EndProgram() override {}
    catalog::UiMode ListMode() override { return mode_; }
    void BeginItemList(std::shared_ptr<const catalog::IniDoc>, size_t) override { rows = 0; }
    void AddItemRow(const catalog::ItemListRow&) override { ++rows; }
    void EndItemList() override {}
    void ShowItemPicture(const std::wstring&, const sys::SharedBytes&) override {}

private:
    catalog::UiMode mode_;
};

std::wstring CatalogFile() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"search-bench.ini";
}

// Items in ten categories with the program's own pictures; one in ten has "工具" in
// its description, every one "Windows" in its title.
void WriteCatalog(int items) {
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n";
    for (int c = 0; c < 10; ++c) text += std::to_wstring(c + 1) + L"=分类" + std::to_wstring(c) + L"\r\n";
    const wchar_t* icons[] = {L"10", L"11", L"7", L"XP"};
    for (int i = 0; i < items; ++i) {
        std::wstring n = std::to_wstring(i);
        text += L"[Windows 条目 " + n + L"]\r\nType=分类" + std::to_wstring(i % 10) + L"\r\nIcon=" +
                icons[i % 4] + L"\r\nSoftUrl=http://127.0.0.1:1/" + n + L".iso\r\ndescribe=演示条目 " + n +
                (i % 10 == 3 ? L" 常用工具" : L" 系统镜像") +
                L"\r\ndescribe1=第二行说明\r\nTime=2026-12-01\r\n"
                L"Bit=4.5GB\r\nFile=" +
                n + L".iso\r\n";
    }
    sys::WriteFileBytes(CatalogFile(), sys::ToGbk(text));
    // Taken as the window takes a catalog: through the loader, into memory.
    CountingView loading(catalog::kUiModeSingle);
    catalog::LoaderSetup setup;
    setup.view = &loading;
    setup.catalogAddress = CatalogFile();
    catalog::SetUpLoader(setup);
    catalog::LoadCatalog();
}

double BestSeconds(catalog::UiMode mode, const std::wstring& typed, int& rows, double& first) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        CountingView view(mode);
        double start = Seconds();
        catalog::PopulateSearchResults(view, typed);
        double took = Seconds() - start;
        if (run == 0) first = took;
        if (took < best) best = took;
        rows = view.rows;
    }
    return best;
}

}  // namespace

int wmain() {
    bool within = true;
    for (int items : {5000, 50000}) {
        WriteCatalog(items);
        for (catalog::UiMode mode : {catalog::kUiModeSingle, catalog::kUiModeMulti}) {
            for (const wchar_t* typed : {L"工具", L"WINDOWS 条目 4999", L"没有这个词"}) {
                int rows = 0;
                double first = 0;
                double seconds = BestSeconds(mode, typed, rows, first);
                std::printf("%6d items, %s mode, %-20s %5d rows  %7.1f ms (first of the run %7.1f ms)\n",
                            items, mode == catalog::kUiModeMulti ? "multi " : "single",
                            sys::ToGbk(typed).c_str(), rows, seconds * 1000, first * 1000);
                if (seconds >= kMaxSeconds) within = false;
            }
        }
    }
    DeleteFileW(CatalogFile().c_str());
    std::printf(within ? "within the goal (5000 and 50,000 items under 50 ms)\n" : "ABOVE THE GOAL\n");
    return within ? 0 : 1;
}
