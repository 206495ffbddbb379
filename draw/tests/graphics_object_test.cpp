/*
 * Tests GraphicsObject: empty surfaces and empty pens, brushes or images are refused and draw
 * nothing, and a surface made on an empty image empties the object. An off-screen row reaches a
 * real window through one DrawImage. DrawString and DrawCurve are compared with direct flat-API
 * calls to show which counts and tension they pass. Results are compared pixel by pixel on Canvas
 * bitmaps or read from a captured window.
 */
#include "draw/graphics_object.h"

#include <gtest/gtest.h>

#include <functional>

#include "draw/brush_object.h"
#include "draw/font_object.h"
#include "draw/pen_object.h"
#include "draw/tests/draw_test_util.h"
#include "res/resource_ids.h"
#include "tests/support/gui_driver.h"

using draw::BrushObject;
using draw::FontObject;
using draw::GraphicsObject;
using draw::ImageObject;
using draw::PenObject;
using draw::PointF;
using namespace drawtest;

namespace {

// Rightmost column holding ink; -1 when there is none.
int RightmostInk(ImageObject& image) {
    UINT width = 0;
    image.GetWidth(width);
    std::vector<Gdiplus::ARGB> pixels = Pixels(image);
    int right = -1;
    for (size_t i = 0; i < pixels.size(); ++i)
        if ((pixels[i] & 0xFFFFFF) != 0xFFFFFF && (int)(i % width) > right) right = (int)(i % width);
    return right;
}

TEST(GraphicsObject, EmptySurfaceOrArgumentsAreRefused) {
    GraphicsObject empty;
    PenObject pen;
    BrushObject brush;
    pen.Create(kBlack, 1);
    brush.CreateSolidFill(kBlack);
    int mode = 0;
    bool visible = true;
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.GetSmoothingMode(mode));
    // A refused read still writes its out value: -1 for the mode, and false for visibility below.
    EXPECT_EQ(-1, mode);
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.IsVisiblePoint(1, 1, visible));
    EXPECT_FALSE(visible);
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.DrawLine(pen, 0, 0, 5, 5));
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.FillRectangle(brush, 0, 0, 5, 5));

    // A real surface refuses empty pens, brushes and images, and draws nothing.
    Canvas canvas(20, 20);
    PenObject noPen;
    BrushObject noBrush;
    ImageObject noImage;
    EXPECT_EQ(Gdiplus::InvalidParameter, canvas.graphics.DrawRectangle(noPen, 2, 2, 10, 10));
    EXPECT_EQ(Gdiplus::InvalidParameter, canvas.graphics.FillRectangle(noBrush, 2, 2, 10, 10));
    EXPECT_EQ(Gdiplus::InvalidParameter, canvas.graphics.DrawImage(noImage, 0, 0));
    // -1 means no pixel left white, so nothing was drawn.
    EXPECT_EQ(-1, RightmostInk(canvas.image));
}

TEST(GraphicsObject, SurfaceOnAnEmptyImageFailsAndEmptiesTheObject) {
    Canvas canvas(10, 10);
    ASSERT_NE(nullptr, canvas.graphics.GetHandle());
    ImageObject empty;
    EXPECT_NE(Gdiplus::Ok, canvas.graphics.CreateFromImage(empty));
    // The failed creation still drops the surface held before.
    EXPECT_EQ(nullptr, canvas.graphics.GetHandle());
}

// A row as the list box draws it: painted off screen, then copied to the window
// in one call.
TEST(GraphicsObject, RowPaintedOffScreenReachesTheWindow) {
    // A topmost popup, so nothing covers the client area when it is captured.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 40, 40, 200, 80,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    test::Pump(100);

    Canvas row(120, 50);
    BrushObject brush;
    PenObject pen;
    ImageObject icon;
    brush.CreateSolidFill(0xFF3366CC);
    ASSERT_EQ(Gdiplus::Ok, row.graphics.FillRectangle(brush, 0, 0, 120, 50));
    pen.Create(0xFFFF0000, 1.0f);
    ASSERT_EQ(Gdiplus::Ok, row.graphics.DrawRectangle(pen, 0, 0, 119, 49));
    pen.SetColor(0xFF00FF00);
    ASSERT_EQ(Gdiplus::Ok, row.graphics.DrawLine(pen, 60, 0, 60, 49));
    ASSERT_EQ(Gdiplus::Ok, icon.LoadFromBytes(Picture(IDR_ICON_DEFAULT)));  // 70 x 70, drawn at 24 x 24
    // The 70 by 70 icon is scaled into the box 80 to 104 across, 10 to 34 down.
    ASSERT_EQ(Gdiplus::Ok, row.graphics.DrawImageRect(icon, 80, 10, 24, 24));

    GraphicsObject screen;
    ASSERT_EQ(Gdiplus::Ok, screen.CreateFromHWND(window));
    // The row lands at (10,5), so row pixel (x,y) is window pixel (10+x,5+y): the separator at row
    // column 60 shows at window x 70.
    ASSERT_EQ(Gdiplus::Ok, screen.DrawImage(row.image, 10, 5));
    screen.Release();

    test::Capture cap = test::CaptureClient(window);
    DestroyWindow(window);
    ASSERT_EQ(200, cap.width);
    EXPECT_EQ(RGB(0xFF, 0, 0), cap.at(10, 5));                   // frame corner
    EXPECT_EQ(RGB(0x33, 0x66, 0xCC), cap.at(30, 30));            // fill
    EXPECT_EQ(RGB(0, 0xFF, 0), cap.at(70, 30));                  // separator
    // Window (102,27) is row (92,22), inside the icon's box, so it must differ from the fill.
    EXPECT_NE(cap.at(30, 30), cap.at(10 + 92, 5 + 22));          // icon, scaled into its place
    // Window x 135 lies past the row's right edge at 130.
    EXPECT_NE(RGB(0x33, 0x66, 0xCC), cap.at(10 + 120 + 5, 30));  // nothing beyond the row
}

TEST(GraphicsObject, DrawStringCountsUtf16Units) {
    FontObject font;
    BrushObject ink;
    ASSERT_EQ(Gdiplus::Ok, font.Create(L"simsun", 14, 0, 2));
    ink.CreateSolidFill(kBlack);

    Canvas nothing(40, 20);
    // Empty text succeeds and leaves the canvas white.
    EXPECT_EQ(Gdiplus::Ok, nothing.graphics.DrawString(L"", 0, 0, font, ink));
    EXPECT_EQ(-1, RightmostInk(nothing.image));

    // The astral character takes two units: all four reach GDI+, and a length in
    // characters would cut the W off.
    const wchar_t* text = L"下\U0001F600W";
    // A 0 by 0 layout rectangle leaves the text unbounded, like drawing at a point.
    Gdiplus::RectF at(2, 2, 0, 0);
    Canvas drawn(120, 24), allUnits(120, 24), oneShort(120, 24);
    ASSERT_EQ(Gdiplus::Ok, drawn.graphics.DrawString(text, 2, 2, font, ink));
    Gdiplus::DllExports::GdipDrawString(allUnits.graphics.GetHandle(), text, 4, font.GetHandle(), &at,
                                        nullptr, ink.GetHandle());
    // Three units keep 下 and the surrogate pair but drop the W.
    Gdiplus::DllExports::GdipDrawString(oneShort.graphics.GetHandle(), text, 3, font.GetHandle(), &at,
                                        nullptr, ink.GetHandle());
    EXPECT_EQ(Pixels(allUnits.image), Pixels(drawn.image));
    // Ink reaching at least 5 columns further right shows the W was drawn.
    EXPECT_GT(RightmostInk(drawn.image), RightmostInk(oneShort.image) + 4);
}

TEST(GraphicsObject, DrawCurveDefaultsToAllPointsAndHalfTension) {
    std::vector<PointF> points = {{5, 50}, {30, 5}, {60, 90}, {90, 20}};
    Gdiplus::PointF raw[] = {{5, 50}, {30, 5}, {60, 90}, {90, 20}};
    PenObject pen;
    pen.Create(kBlack, 2);

    Canvas defaults(100, 100), explicitly(100, 100), fewer(100, 100);
    ASSERT_EQ(Gdiplus::Ok, defaults.graphics.DrawCurve(pen, points));
    // Offset 0, three segments and tension 0.5: four points make three segments, the wrapper's
    // defaults.
    Gdiplus::DllExports::GdipDrawCurve3(explicitly.graphics.GetHandle(), pen.GetHandle(), raw, 4, 0, 3, 0.5f);
    Gdiplus::DllExports::GdipDrawCurve3(fewer.graphics.GetHandle(), pen.GetHandle(), raw, 4, 0, 2, 0.5f);
    EXPECT_EQ(Pixels(explicitly.image), Pixels(defaults.image));
    // Two segments draw differently, so the comparison can tell the segment counts apart.
    EXPECT_NE(Pixels(fewer.image), Pixels(defaults.image));

    // A count asks for fewer points; segments follow it.
    Canvas three(100, 100), threeRaw(100, 100);
    ASSERT_EQ(Gdiplus::Ok, three.graphics.DrawCurve(pen, points, 3));
    // Three points make two segments, which DrawCurve derives from the count 3.
    Gdiplus::DllExports::GdipDrawCurve3(threeRaw.graphics.GetHandle(), pen.GetHandle(), raw, 3, 0, 2, 0.5f);
    EXPECT_EQ(Pixels(threeRaw.image), Pixels(three.image));
}

}  // namespace
