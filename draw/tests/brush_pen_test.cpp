/*
 * Tests BrushObject and PenObject against GDI+: a new creation replacing the held handle, a
 * refused one leaving the object empty, wrap modes per brush kind, gradient colour order, clones
 * and fetched images or brushes landing in a separate target, path gradient point counts, and dash
 * lists clipped to their length. The drawing checks paint on a Canvas and read pixels back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "draw/brush_object.h"
#include "draw/image_object.h"
#include "draw/pen_object.h"
#include "draw/tests/draw_test_util.h"

using draw::BrushObject;
using draw::ImageObject;
using draw::PenObject;
using draw::PointF;
using namespace drawtest;

namespace {

// Numbers of GDI+ BrushType, which TypeOf is compared against.
const int kSolid = 0, kTexture = 2, kPathGradient = 3, kLinear = 4;  // GDI+ brush types
const Gdiplus::ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

int TypeOf(BrushObject& brush) {
    // -1 stays when GetType fails, as on an empty brush, so it never matches a real type.
    int type = -1;
    brush.GetType(type);
    return type;
}

TEST(BrushObject, CreationReplacesWhatWasHeld) {
    BrushObject brush;
    ASSERT_EQ(Gdiplus::Ok, brush.CreateLinear({0, 0}, {10, 0}, kRed, kBlue));
    EXPECT_EQ(kLinear, TypeOf(brush));
    ASSERT_EQ(Gdiplus::Ok, brush.CreateSolidFill(kBlue));
    EXPECT_EQ(kSolid, TypeOf(brush));
    Gdiplus::ARGB color = 0;
    brush.GetSolidFillColor(color);
    EXPECT_EQ(kBlue, color);

    // A refused creation leaves nothing, not the brush held before.
    ImageObject noImage;
    // An empty image hands GDI+ a null handle; the solid brush held before is dropped anyway.
    EXPECT_EQ(Gdiplus::InvalidParameter, brush.CreateTexture(noImage));
    EXPECT_EQ(nullptr, brush.GetHandle());
    // With the handle gone every call on the brush is refused.
    EXPECT_EQ(Gdiplus::InvalidParameter, brush.SetSolidFillColor(kRed));
}

TEST(BrushObject, WrapModes) {
    ImageObject tile;
    ASSERT_EQ(Gdiplus::Ok, tile.CreateFromScan0(8, 8, 0, kRowFormat, nullptr));
    std::vector<PointF> triangle = {{0, 0}, {20, 0}, {10, 20}};
    struct Case {
        const char* what;
        std::function<Gdiplus::Status(BrushObject&)> create;
        std::function<Gdiplus::Status(BrushObject&, int&)> get;
        // GDI+ WrapMode numbers: 0 tile, 3 tile flipped both ways, 4 clamp. The cases show
        // textures and linear brushes tile unless told, and path gradients clamp.
        int wrap;
    } cases[] = {
        {"texture", [&](BrushObject& b) { return b.CreateTexture(tile); },
         [](BrushObject& b, int& w) { return b.GetTextureWrapMode(w); }, 0},
        {"texture, clamped", [&](BrushObject& b) { return b.CreateTexture(tile, 4); },
         [](BrushObject& b, int& w) { return b.GetTextureWrapMode(w); }, 4},
        {"texture rect, flipped", [&](BrushObject& b) { return b.CreateTextureRect(tile, 0, 0, 4, 4, 3); },
         [](BrushObject& b, int& w) { return b.GetTextureWrapMode(w); }, 3},
        {"path gradient", [&](BrushObject& b) { return b.CreatePathGradient(triangle, 3); },
         [](BrushObject& b, int& w) { return b.GetPathGradientWrapMode(w); }, 4},
        {"path gradient, tiled", [&](BrushObject& b) { return b.CreatePathGradient(triangle, 3, 0); },
         [](BrushObject& b, int& w) { return b.GetPathGradientWrapMode(w); }, 0},
        {"linear",
         [](BrushObject& b) {
             return b.CreateLinear({0, 0}, {5, 5}, kRed, kBlue);
         },
         [](BrushObject& b, int& w) { return b.GetLineWrapMode(w); }, 0},
        {"linear from rect",
         [](BrushObject& b) {
             return b.CreateLinearFromRect({0, 0, 5, 5}, kRed, kBlue, 1);
         },
         [](BrushObject& b, int& w) { return b.GetLineWrapMode(w); }, 0},
    };
    // Each case gets a fresh brush so no state carries from one to the next.
    for (auto& c : cases) {
        BrushObject brush;
        int wrap = -1;
        ASSERT_EQ(Gdiplus::Ok, c.create(brush)) << c.what;
        ASSERT_EQ(Gdiplus::Ok, c.get(brush, wrap)) << c.what;
        EXPECT_EQ(c.wrap, wrap) << c.what;
    }
}

TEST(BrushObject, LineColorsComeBackInOrder) {
    BrushObject brush;
    ASSERT_EQ(Gdiplus::Ok, brush.CreateLinear({0, 0}, {0, 30}, kRed, kBlue));
    Gdiplus::ARGB start = 0, end = 0;
    ASSERT_EQ(Gdiplus::Ok, brush.GetLineColors(start, end));
    EXPECT_EQ(kRed, start);
    EXPECT_EQ(kBlue, end);

    // The gradient runs from the start colour at the start point.
    Canvas canvas(10, 30);
    ASSERT_EQ(Gdiplus::Ok, canvas.graphics.FillRectangle(brush, 0, 0, 10, 30));
    Gdiplus::ARGB top = 0, bottom = 0;
    canvas.image.GetPixel(5, 0, top);
    canvas.image.GetPixel(5, 29, bottom);
    // Red sits in bits 16 to 23 and blue in bits 0 to 7: the top row must be more red than blue,
    // the bottom row more blue than red.
    EXPECT_GT((top >> 16) & 0xFF, top & 0xFF);
    EXPECT_GT(bottom & 0xFF, (bottom >> 16) & 0xFF);
}

TEST(BrushObject, CloneGoesIntoTheTarget) {
    BrushObject source, target;
    source.CreateSolidFill(kRed);
    target.CreateLinear({0, 0}, {10, 10}, kRed, kBlue);
    ASSERT_EQ(Gdiplus::Ok, source.Clone(target));
    EXPECT_EQ(kSolid, TypeOf(target));
    // Different handles, and the source still red after the copy is recoloured, show Clone made a
    // new GDI+ brush.
    EXPECT_NE(source.GetHandle(), target.GetHandle());
    target.SetSolidFillColor(kBlue);  // the copy is a brush of its own
    Gdiplus::ARGB color = 0;
    source.GetSolidFillColor(color);
    EXPECT_EQ(kRed, color);

    BrushObject empty;
    // A failed clone still empties the target, because SetHandle receives the null handle.
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.Clone(target));
    EXPECT_EQ(nullptr, target.GetHandle());
}

TEST(BrushObject, TextureImageGoesIntoTheTarget) {
    ImageObject tile, target;
    ASSERT_EQ(Gdiplus::Ok, tile.CreateFromScan0(6, 4, 0, kRowFormat, nullptr));
    ASSERT_EQ(Gdiplus::Ok, target.CreateFromScan0(50, 50, 0, kRowFormat, nullptr));
    BrushObject brush;
    ASSERT_EQ(Gdiplus::Ok, brush.CreateTexture(tile));
    EXPECT_EQ(kTexture, TypeOf(brush));
    ASSERT_EQ(Gdiplus::Ok, brush.GetTextureImage(target));
    UINT width = 0;
    target.GetWidth(width);
    // The target held a 50-wide bitmap; width 6 shows it now holds a copy of the tile, under a
    // handle of its own.
    EXPECT_EQ(6u, width);
    EXPECT_NE(tile.GetHandle(), target.GetHandle());
}

TEST(BrushObject, PathGradientPointsCountAsGiven) {
    std::vector<PointF> square = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    BrushObject brush;
    ASSERT_EQ(Gdiplus::Ok, brush.CreatePathGradient(square, 3));  // the last point left out
    EXPECT_EQ(kPathGradient, TypeOf(brush));
    draw::RectF bounds;
    ASSERT_EQ(Gdiplus::Ok, brush.GetPathGradientRect(bounds));
    // The three points kept, (0,0), (40,0) and (40,40), still span 40 by 40.
    EXPECT_EQ(40.0f, bounds.width);
    EXPECT_EQ(40.0f, bounds.height);
    PointF center;
    ASSERT_EQ(Gdiplus::Ok, brush.GetPathGradientCenterPoint(center));
    // The mean of x values 0, 40 and 40 is 80/3, about 26.67; all four corners would give 20.
    EXPECT_NEAR(80.0f / 3, center.x, 0.01f);  // the centre of the three points given
}

TEST(PenObject, ColourWidthAndUnit) {
    PenObject pen;
    // An empty pen hands GDI+ a null handle, which it refuses.
    EXPECT_EQ(Gdiplus::InvalidParameter, pen.SetColor(kRed));

    ASSERT_EQ(Gdiplus::Ok, pen.Create(kRed, 1.0f));
    ASSERT_EQ(Gdiplus::Ok, pen.SetColor(kBlue));
    Gdiplus::ARGB color = 0;
    float width = 0;
    int unit = -1;
    pen.GetColor(color);
    pen.GetWidth(width);
    pen.GetUnit(unit);
    EXPECT_EQ(kBlue, color);
    EXPECT_EQ(1.0f, width);
    // 0 is UnitWorld, the unit Create asks for.
    EXPECT_EQ(0, unit);  // world units

    Canvas canvas(10, 10);
    // A 1-wide line with the Canvas drawing lines without anti-aliasing, so pixel (4,5) comes out
    // exactly blue.
    ASSERT_EQ(Gdiplus::Ok, canvas.graphics.DrawLine(pen, 0, 5, 9, 5));
    canvas.image.GetPixel(4, 5, color);
    EXPECT_EQ(kBlue, color);
}

TEST(PenObject, CopiesGoIntoTheTarget) {
    PenObject pen, copy;
    pen.Create(kRed, 3.0f);
    copy.Create(kBlue, 1.0f);
    ASSERT_EQ(Gdiplus::Ok, pen.Clone(copy));
    Gdiplus::ARGB color = 0;
    float width = 0;
    copy.GetColor(color);
    copy.GetWidth(width);
    EXPECT_EQ(kRed, color);
    EXPECT_EQ(3.0f, width);
    EXPECT_NE(pen.GetHandle(), copy.GetHandle());

    BrushObject fill;
    fill.CreateLinear({0, 0}, {1, 1}, kRed, kBlue);
    // The linear brush fill held is replaced by the pen's own brush: solid, in the pen's colour.
    ASSERT_EQ(Gdiplus::Ok, pen.GetBrushFill(fill));
    EXPECT_EQ(kSolid, TypeOf(fill));
    fill.GetSolidFillColor(color);
    EXPECT_EQ(kRed, color);

    PenObject empty;
    EXPECT_EQ(Gdiplus::InvalidParameter, empty.Clone(copy));
    EXPECT_EQ(nullptr, copy.GetHandle());
}

TEST(PenObject, DashListsGrowToTheCountAsked) {
    PenObject pen;
    pen.Create(kRed, 1.0f);
    ASSERT_EQ(Gdiplus::Ok, pen.SetDashArray({3, 1, 2, 1}, 4));
    int count = 0;
    pen.GetDashCount(count);
    ASSERT_EQ(4, count);
    std::vector<float> dashes;
    // The empty list grows to the four entries asked and GDI+ fills them.
    ASSERT_EQ(Gdiplus::Ok, pen.GetDashArray(dashes, count));
    EXPECT_EQ((std::vector<float>{3, 1, 2, 1}), dashes);

    // A count beyond the list gives GDI+ only what the list holds.
    ASSERT_EQ(Gdiplus::Ok, pen.SetDashArray({5, 2}, 6));
    pen.GetDashCount(count);
    // The 6 was clipped to the two entries given.
    EXPECT_EQ(2, count);
}

}  // namespace
