// The designer names of the main window's controls, one constant each, used at
// every call; the control table (main_window.cpp) places them.
#pragma once

namespace app {

// Title bar.
constexpr wchar_t kTitleLabel[] = L"透明标签55";
constexpr wchar_t kMenuButton[] = L"图形按钮9";
constexpr wchar_t kMinimizeButton[] = L"图形按钮12";
constexpr wchar_t kCloseButton[] = L"图形按钮14";

// The search field above the category tree, and the tree with the tab control and its
// two pages.
constexpr wchar_t kSearchBox[] = L"编辑框2";
constexpr wchar_t kCategoryTree[] = L"树型框1";
// Below the tree while a catalog is fetched again, or says why the one on view stayed.
constexpr wchar_t kRefreshNotice[] = L"透明标签7";
constexpr wchar_t kTabs[] = L"选择夹1";
constexpr int kListPage = 0;      // "系统选择"
constexpr int kDownloadPage = 1;  // "正在下载"

// The list page: the single-download list, the multi-task list and its buttons.
constexpr wchar_t kItemListBox[] = L"选择列表框1";
constexpr wchar_t kItemListView[] = L"超级列表框1";
// "软件名称". The first column shows only the tick and the picture, and answers with
// the title to screen readers, which take it as the row's name.
constexpr int kItemListViewTitleColumn = 1;
constexpr int kItemListViewStateColumn = 5;  // "状态"
constexpr wchar_t kDownloadTickedButton[] = L"图形按钮1";
constexpr wchar_t kSelectAllCheckBox[] = L"选择框1";
constexpr wchar_t kSelectUpdatableCheckBox[] = L"选择框3";  // "全选可更新": every item with an update
constexpr wchar_t kTickedCountLabel[] = L"透明标签38";      // "已选 n 个": the ticks of every category

// The download page.
constexpr wchar_t kSpeedCaption[] = L"透明标签36";
constexpr wchar_t kSpeedLabel[] = L"透明标签35";
constexpr wchar_t kAmountCaption[] = L"透明标签32";
constexpr wchar_t kDoneLabel[] = L"透明标签30";
constexpr wchar_t kPathCaption[] = L"透明标签34";
constexpr wchar_t kPathLabel[] = L"透明标签33";
constexpr wchar_t kTotalCaption[] = L"透明标签31";
constexpr wchar_t kTotalSizeLabel[] = L"透明标签29";
constexpr wchar_t kProgressCaption[] = L"透明标签20";
constexpr wchar_t kPercentLabel[] = L"透明标签21";
constexpr wchar_t kBarFrame[] = L"图片框9";
constexpr wchar_t kBar[] = L"标签34";
constexpr wchar_t kItemCaption[] = L"透明标签3";
constexpr wchar_t kItemLabel[] = L"透明标签4";
constexpr wchar_t kOutputBox[] = L"编辑框1";  // the downloader's output, not meant to be seen
constexpr wchar_t kTimeLeftCaption[] = L"透明标签22";
constexpr wchar_t kTimeLeftLabel[] = L"透明标签23";
constexpr wchar_t kJobCountLabel[] = L"透明标签24";  // "n/m" in a multi-task run
constexpr wchar_t kCancelButton[] = L"图形按钮2";    // "取消下载"
constexpr wchar_t kNoticeLabel[] =
    L"透明标签37";  // above the figures: a server's trouble while it is tried again

constexpr wchar_t kRunAfterDownloadCheckBox[] = L"选择框2";

// The one-pixel frame.
constexpr wchar_t kLeftFrame[] = L"左边框";
constexpr wchar_t kRightFrame[] = L"左边框1";
constexpr wchar_t kTopFrame[] = L"左边框2";
constexpr wchar_t kBottomFrame[] = L"左边框3";

// The loading panel.
constexpr wchar_t kPanel[] = L"图片框1";
constexpr wchar_t kPanelPicture[] = L"图片框2";
constexpr wchar_t kPanelText[] = L"透明标签6";
constexpr wchar_t kRetryButton[] = L"图形按钮27";

}  // namespace app
