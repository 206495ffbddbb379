/*
 * Owns one GDI+ string format; Create deletes any held format before making one with the given
 * flags and neutral language.
 */
#include "draw/string_format_object.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

void StringFormatObject::Release() {
    if (format_) GdipDeleteStringFormat(format_);
    format_ = nullptr;
}

Status StringFormatObject::Create(int flags) {
    Release();
    return GdipCreateStringFormat(flags, LANG_NEUTRAL, &format_);
}

}  // namespace draw
