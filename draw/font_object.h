// An owned GDI+ font for the row texts, made from a family name, an em size, a
// style (1 bold, 2 italic, 4 underline, combined) and a unit (2 = pixels).
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>

namespace draw {

class GraphicsObject;

class FontObject {
public:
    FontObject() = default;
    ~FontObject() { Release(); }
    FontObject(const FontObject&) = delete;
    FontObject& operator=(const FontObject&) = delete;

    void Release();
    // A family that is not installed, or no name at all, gets an installed family
    // that can show Chinese text where there is one, so that text never vanishes.
    // The font keeps no family object.
    Gdiplus::Status Create(const std::wstring& familyName, float emSize, int style, int unit);
    Gdiplus::Status CreateFromDC(HDC dc);
    Gdiplus::GpFont* GetHandle() const { return font_; }
    void SetHandle(Gdiplus::GpFont* font);
    Gdiplus::Status GetStyle(int& style);
    Gdiplus::Status GetSize(float& emSize);
    Gdiplus::Status GetUnit(int& unit);
    Gdiplus::Status GetHeight(GraphicsObject& graphics, float& height);

private:
    Gdiplus::GpFont* font_ = nullptr;
};

}  // namespace draw
