// A report-style list view with check boxes as the program uses it: rows of texts
// with a small picture each.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace form {

class ListView {
public:
    explicit ListView(HWND list) : list_(list) {}
    HWND Handle() const { return list_; }

    struct Column {
        const wchar_t* heading;
        int width;
    };
    void AddColumns(const std::vector<Column>& columns);

    void Clear();
    // Gives the list a new set of small pictures; the previous set is destroyed.
    void SetSmallImages(HIMAGELIST images);
    // Adds a copy of the bitmap to the small pictures; answers its index, -1 on failure.
    int AddSmallImage(HBITMAP bitmap);
    // The image of a row whose picture is looked up when the row is first drawn
    // (Form::OnRowPicture).
    static constexpr int kPictureWhenShown = I_IMAGECALLBACK;
    // Appends a row: texts[i] in column i. Answers its index, -1 when refused.
    int AddRow(int image, const std::vector<std::wstring>& texts);
    int RowCount() const;
    std::wstring Text(int row, int column) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);

private:
    HWND list_;
};

}  // namespace form
