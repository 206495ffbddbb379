// A report-style list view with check boxes as the program uses it: rows of texts
// with a small picture each. The list keeps no row of its own (LVS_OWNERDATA): what a
// row shows, its tick included, is asked of its RowSource when it is drawn, so a list
// of any length costs the same to fill.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace form {

// What the rows of a list show, asked by row and column whenever they are drawn or read.
struct RowSource {
    std::function<std::wstring(int row, int column)> text;
    std::function<bool(int row)> ticked;
    std::function<void(int row, bool ticked)> tick;
};

// Makes the list one whose rows come from a RowSource (ServeRows): it answers the
// list's questions about them (LVN_GETDISPINFO, handed back to the list by its form)
// and its ticks, and gives the rows to assistive technology where Windows' own
// object of the list gives none (Wine's gives its header only): each named by its
// first column, the others its description.
void ExposeRows(HWND list);

class ListView {
public:
    explicit ListView(HWND list) : list_(list) {}
    HWND Handle() const { return list_; }

    struct Column {
        const wchar_t* heading;
        int width;
    };
    void AddColumns(const std::vector<Column>& columns);
    // Widths in pixels, from the first column on.
    void SetColumnWidths(const std::vector<int>& widths);
    // The check boxes in the middle of rows whose pictures are height pixels high
    // (Windows draws them at the top of a taller row): each becomes a picture that
    // tall, the box in its middle, as Windows draws it at the list's DPI. Ticks stay.
    void CentreCheckBoxes(int height);

    // Where the rows come from; the list starts with none.
    void ServeRows(RowSource source);
    // Shows rows 0 to rows - 1 of the source, all drawn afresh.
    void SetRowCount(int rows);
    void Clear();
    // Gives the list a new set of small pictures; the previous set is destroyed.
    void SetSmallImages(HIMAGELIST images);
    // Adds a copy of the bitmap to the small pictures; answers its index, -1 on failure.
    int AddSmallImage(HBITMAP bitmap);
    // The first column, which shows only the tick and the picture, answers with
    // the text of column (a row's name for screen readers) to whoever asks for it.
    void NameRowsBy(int column);
    // Every row's picture is looked up again when the row is next drawn (Form::OnRowPicture).
    void ForgetRowPictures();
    // Every row is drawn afresh from its source: texts and ticks changed behind the list.
    void RedrawRows();
    // The row's picture is looked up again, and the row drawn again.
    void ForgetRowPicture(int row);
    int RowCount() const;
    std::wstring Text(int row, int column) const;
    bool IsChecked(int row) const;
    // Ticks as the user does: the source is told, the row drawn afresh, and the owner
    // told as of any list's tick (LVN_ITEMCHANGED with the state picture).
    void SetChecked(int row, bool checked);

private:
    HWND list_;
};

}  // namespace form
