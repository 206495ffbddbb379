// GDI in scopes: solid fills without a brush to remember, an object selected for a
// block, and an off-screen buffer to paint into and copy out in one go.
#pragma once
#include <windows.h>

#include "sys/win_handle.h"

namespace sys {

void FillSolid(HDC dc, const RECT& area, COLORREF colour);
void FrameSolid(HDC dc, const RECT& area, COLORREF colour);
// Every other pixel along the inside of area, thickness pixels deep: the dotted
// frame that marks the keyboard's place, in one colour rather than inverted, so it
// shows on a coloured background too.
void DottedFrame(HDC dc, const RECT& area, COLORREF colour, int thickness = 1);

// Selects an object into a device context for the life of the scope.
class SelectInScope {
public:
    SelectInScope(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectInScope() { SelectObject(dc_, old_); }
    SelectInScope(const SelectInScope&) = delete;
    SelectInScope& operator=(const SelectInScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A 32-bit bitmap of width x height in a memory device context: painted off screen,
// then copied in one go so nothing flickers, or kept as a picture.
class OffScreenBuffer {
public:
    OffScreenBuffer(int width, int height);
    ~OffScreenBuffer();
    OffScreenBuffer(const OffScreenBuffer&) = delete;
    OffScreenBuffer& operator=(const OffScreenBuffer&) = delete;

    HDC dc() const { return dc_.get(); }
    HBITMAP bitmap() const { return static_cast<HBITMAP>(bitmap_.get()); }
    // Copies the whole buffer to target at (x, y).
    void CopyTo(HDC target, int x, int y) const;
    // The bitmap, out of the device context, to keep; the buffer is done then.
    GdiObject TakeBitmap();

private:
    int width_, height_;
    MemoryDc dc_;
    GdiObject bitmap_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace sys
