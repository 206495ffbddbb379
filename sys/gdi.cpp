/*
 * Wraps GDI drawing. Solid fills and frames make and free their own brush, and DottedFrame sets
 * single pixels. OffScreenBuffer pairs a memory DC with a 32-bit DIB section, selecting it in when
 * built and out again before either is freed.
 */
#include "sys/gdi.h"

#include <utility>

namespace sys {

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    GdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &area, static_cast<HBRUSH>(brush.get()));
}

void FrameSolid(HDC dc, const RECT& area, COLORREF colour) {
    GdiObject brush(CreateSolidBrush(colour));
    FrameRect(dc, &area, static_cast<HBRUSH>(brush.get()));
}

void DottedFrame(HDC dc, const RECT& area, COLORREF colour, int thickness) {
    auto dot = [&](int x, int y) {
        // Lights pixels whose coordinates add up to an even number: (0,0) and (1,1) are lit, (1,0)
        // is not, so any line looks dotted.
        if ((x + y) % 2 == 0) SetPixelV(dc, x, y, colour);
    };
    for (int t = 0; t < thickness; ++t) {
        int left = area.left + t, top = area.top + t, right = area.right - 1 - t,
            bottom = area.bottom - 1 - t;
        // Rings stop once they meet in the middle, so a thickness beyond half the area draws only
        // what fits.
        if (left > right || top > bottom) return;
        for (int x = left; x <= right; ++x) dot(x, top), dot(x, bottom);
        for (int y = top + 1; y < bottom; ++y) dot(left, y), dot(right, y);
    }
}

OffScreenBuffer::OffScreenBuffer(int width, int height)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // When either is missing, old_ stays null, so the destructor and TakeBitmap select nothing
    // back.
    if (dc_ && bitmap_) old_ = SelectObject(dc_.get(), bitmap_.get());
}

OffScreenBuffer::~OffScreenBuffer() {
    if (old_) SelectObject(dc_.get(), old_);  // the bitmap goes free of the DC before both go
}

GdiObject OffScreenBuffer::TakeBitmap() {
    if (old_) SelectObject(dc_.get(), old_);
    old_ = nullptr;
    return std::move(bitmap_);
}

void OffScreenBuffer::CopyTo(HDC target, int x, int y) const {
    BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

}  // namespace sys
