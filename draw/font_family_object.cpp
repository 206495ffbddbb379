/*
 * Holds one GDI+ font family handle, deleting the held one whenever another is set or the object
 * is released.
 */
#include "draw/font_family_object.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

void FontFamilyObject::Release() {
    if (family_) GdipDeleteFontFamily(family_);
    family_ = nullptr;
}

Status FontFamilyObject::CreateFromName(const std::wstring& name) {
    Gdiplus::GpFontFamily* out = nullptr;
    Status s = GdipCreateFontFamilyFromName(name.c_str(), nullptr, &out);
    // Runs even on failure, so an unknown name leaves the object empty when GDI+ leaves out null.
    SetHandle(out);
    return s;
}

void FontFamilyObject::SetHandle(Gdiplus::GpFontFamily* family) {
    Release();
    family_ = family;
}

}  // namespace draw
