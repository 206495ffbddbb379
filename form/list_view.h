// A report-style list view with check boxes as the program uses it: rows of texts
// with a small picture each.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace form {

// Gives the rows to assistive technology where Windows' own object of the list
// gives fewer children than rows (Wine's gives its header only): each named by its
// first column, the others its description.
void ExposeRows(HWND list);

// Answers the first column's text of a list whose rows are named by another
// column (ListView::NameRowsBy); false when the question is not that.
bool AnswerRowName(NMLVDISPINFOW* info);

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

    void Clear();
    // Gives the list a new set of small pictures; the previous set is destroyed.
    void SetSmallImages(HIMAGELIST images);
    // Adds a copy of the bitmap to the small pictures; answers its index, -1 on failure.
    int AddSmallImage(HBITMAP bitmap);
    // The image of a row whose picture is looked up when the row is first drawn
    // (Form::OnRowPicture).
    static constexpr int kPictureWhenShown = I_IMAGECALLBACK;
    // The first column, which shows only the tick and the picture, answers with
    // the text of column (a row's name for screen readers) to whoever asks for it,
    // and the rows added from now on show nothing there.
    void NameRowsBy(int column);
    // Every row's picture is looked up again when the row is next drawn.
    void ForgetRowPictures();
    // The row's picture is looked up again, and the row drawn again.
    void ForgetRowPicture(int row);
    // Appends a row: texts[i] in column i (the first one left out when the rows are
    // named by another column). Answers its index, -1 when refused.
    int AddRow(int image, const std::vector<std::wstring>& texts);
    int RowCount() const;
    std::wstring Text(int row, int column) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);

private:
    HWND list_;
};

}  // namespace form
