// What the drawing tests share: the program's own pictures, and bitmaps to draw
// on and read back.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "draw/graphics_object.h"
#include "draw/image_object.h"

namespace drawtest {

// Row bitmaps are 32 bits per pixel, RGB, no alpha.
const int kRowFormat = 0x22009;
const Gdiplus::ARGB kWhite = 0xFFFFFFFF;
const Gdiplus::ARGB kBlack = 0xFF000000;

// A picture carried by the test program as RCDATA.
inline std::string Picture(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

// Every pixel of a bitmap, row by row.
inline std::vector<Gdiplus::ARGB> Pixels(draw::ImageObject& image) {
    UINT width = 0, height = 0;
    image.GetWidth(width);
    image.GetHeight(height);
    std::vector<Gdiplus::ARGB> pixels(width * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) image.GetPixel(x, y, pixels[y * width + x]);
    return pixels;
}

// Pixels whose red, green and blue are all below the middle: ink on white.
inline int DarkPixels(draw::ImageObject& image) {
    int dark = 0;
    for (Gdiplus::ARGB p : Pixels(image))
        if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128) ++dark;
    return dark;
}

// A white row bitmap with a surface on it, set up as the item rows are drawn:
// lines without anti-aliasing, anti-aliased grid-fitted text.
struct Canvas {
    draw::ImageObject image;
    draw::GraphicsObject graphics;  // after the image: released before it

    Canvas(int width, int height) {
        image.CreateFromScan0(width, height, 0, kRowFormat, nullptr);
        graphics.CreateFromImage(image);
        graphics.SetSmoothingMode(3);
        graphics.SetTextRenderingHint(3);
        graphics.Clear(kWhite);
    }
};

}  // namespace drawtest
