// An owned GDI+ font family, looked up by name among the installed fonts.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>

namespace draw {

class FontFamilyObject {
public:
    FontFamilyObject() = default;
    ~FontFamilyObject() { Release(); }
    FontFamilyObject(const FontFamilyObject&) = delete;
    FontFamilyObject& operator=(const FontFamilyObject&) = delete;

    void Release();
    Gdiplus::Status CreateFromName(const std::wstring& name);
    Gdiplus::GpFontFamily* GetHandle() const { return family_; }
    void SetHandle(Gdiplus::GpFontFamily* family);

private:
    Gdiplus::GpFontFamily* family_ = nullptr;
};

}  // namespace draw
