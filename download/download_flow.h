// The two download flows: one item from its row's button (single-download mode),
// or every ticked row of the list view one after the other (multi-task mode).
#pragma once
#include <string>

namespace download {

// The item list box's button-click handler: downloads the row's item.
void OnRowDownloadButton(int rowIndex);

// Downloads one item of the catalog copy, named by its title.
void DownloadSingleItem(const std::wstring& title);

// Back to the page "系统选择" of 选择夹1.
void ShowListPage();

// 图形按钮1: downloads the ticked rows of 超级列表框1 in row order.
void OnDownloadButton();

// 选择框1 "全选": ticks or clears every row of 超级列表框1.
void OnSelectAll();

}  // namespace download
