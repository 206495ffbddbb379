#include "draw/font_object.h"

#include <gtest/gtest.h>

#include "draw/brush_object.h"
#include "draw/graphics_object.h"
#include "draw/tests/draw_test_util.h"

using draw::BrushObject;
using draw::FontObject;
using namespace drawtest;

namespace {

TEST(FontObject, MadeAgainHoldsOnlyTheLastFont) {
    FontObject font;
    ASSERT_EQ(Gdiplus::Ok, font.Create(L"simsun", 14, 0, 2));
    ASSERT_EQ(Gdiplus::Ok, font.Create(L"simsun", 12, 4, 2));
    float size = 0;
    int style = 0, unit = -1;
    font.GetSize(size);
    font.GetStyle(style);
    font.GetUnit(unit);
    EXPECT_EQ(12.0f, size);
    EXPECT_TRUE(style & 4);  // underlined (a family with only a heavier weight may add bold)
    EXPECT_EQ(2, unit);

    // A size GDI+ refuses leaves the object empty.
    EXPECT_NE(Gdiplus::Ok, font.Create(L"simsun", -3, 0, 2));
    EXPECT_EQ(nullptr, font.GetHandle());
}

// Row titles are Chinese and the program asks for "simsun", which a Windows
// without the Chinese fonts (and Wine) does not have.
TEST(FontObject, MissingFamilyFallsBackToOneThatShowsChinese) {
    for (const wchar_t* family : {L"simsun", L"", L"No Such Family"}) {
        SCOPED_TRACE(testing::Message() << "family \"" << family << "\"");
        FontObject font;
        ASSERT_EQ(Gdiplus::Ok, font.Create(family, 14, 1, 2));
        ASSERT_NE(nullptr, font.GetHandle());
        BrushObject ink;
        ink.CreateSolidFill(kBlack);
        Canvas xia(40, 24), zai(40, 24);
        ASSERT_EQ(Gdiplus::Ok, xia.graphics.DrawString(L"下", 2, 2, font, ink));
        ASSERT_EQ(Gdiplus::Ok, zai.graphics.DrawString(L"载", 2, 2, font, ink));
        EXPECT_GT(DarkPixels(xia.image), 10);
        EXPECT_GT(DarkPixels(zai.image), 10);
        // Two characters drawn alike would be the box of a missing glyph.
        EXPECT_NE(Pixels(xia.image), Pixels(zai.image));
    }
}

TEST(FontObject, LineHeightOnASurface) {
    FontObject font;
    Canvas canvas(10, 10);
    float height = 0;
    ASSERT_EQ(Gdiplus::Ok, font.Create(L"simsun", 14, 0, 2));
    ASSERT_EQ(Gdiplus::Ok, font.GetHeight(canvas.graphics, height));
    EXPECT_GT(height, 12.0f);
}

}  // namespace
