// An owned GDI+ string format: how text is laid out in a rectangle. The row texts
// are measured with it, line by line, to end in "…" where the space runs out.
#pragma once
#include <windows.h>
#include <gdiplus.h>

namespace draw {

class StringFormatObject {
public:
    StringFormatObject() = default;
    ~StringFormatObject() { Release(); }
    StringFormatObject(const StringFormatObject&) = delete;
    StringFormatObject& operator=(const StringFormatObject&) = delete;

    void Release();
    // flags: StringFormatFlags (0x1000 no wrapping, 0x4000 no clipping, ...).
    Gdiplus::Status Create(int flags);
    Gdiplus::GpStringFormat* GetHandle() const { return format_; }

private:
    Gdiplus::GpStringFormat* format_ = nullptr;
};

}  // namespace draw
