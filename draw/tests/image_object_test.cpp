/*
 * Tests the drawing library's image object, its memory stream and its text buffer. Each test
 * builds objects through their public calls and checks the GDI+ status they return, what an empty
 * or failed object gives back, and that saving and loading round-trip. Pictures come from the
 * program's resources through Picture, and kRowFormat and kBlack come from the test helpers.
 */
#include "draw/image_object.h"

#include <gtest/gtest.h>

#include <functional>

#include "draw/memory_block_stream.h"
#include "draw/tests/draw_test_util.h"
#include "draw/text_convert.h"
#include "res/resource_ids.h"

using draw::ImageObject;
using draw::MemoryBlockStream;
using namespace drawtest;

namespace {

// A braced GUID is 38 characters, so with its zero it fits the 40 units; the text is the form that
// SaveToBytes takes as an encoder's identifier.
std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// With a two-byte wchar_t the byte count is (units + 1) × 2. "" is 1 unit and 2 bytes, the two
// Chinese characters are 3 units and 6 bytes, and "a" plus the astral character is 1 + 2 + 1 = 4
// units and 8 bytes.
TEST(TextToWide, GivesTheUnitsAndOneZero) {
    struct Case {
        std::wstring text;
        size_t bytes;
    } cases[] = {
        {L"", 2}, {L"下载", 6}, {L"a\U0001F600", 8},  // an astral character is two units
    };
    for (const auto& c : cases) {
        std::vector<wchar_t> wide = draw::TextToWide(c.text);
        EXPECT_EQ(c.bytes, wide.size() * sizeof(wchar_t));
        EXPECT_EQ(L'\0', wide.back());
        // Reading the buffer as a C string stops at the first zero, so this also shows that no
        // zero sits inside the copied units.
        EXPECT_EQ(c.text, std::wstring(wide.data()));
    }
}

TEST(MemoryBlockStream, HoldsOnlyTheLastBlock) {
    MemoryBlockStream stream;
    EXPECT_EQ(nullptr, stream.GetStream());
    EXPECT_EQ(0u, stream.GetSize());

    // Each Create replaces the block before it: after the 1000-byte block and then "second block",
    // only the newer block's 12 bytes remain, and GetStream returns the second stream.
    ASSERT_NE(nullptr, stream.Create(std::string(1000, 'a')));
    IStream* second = stream.Create("second block");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, stream.GetStream());
    EXPECT_EQ(12u, stream.GetSize());
    EXPECT_EQ("second block", stream.GetBytes());

    // A written stream grows, and its bytes are exactly those written.
    IStream* written = stream.Create();
    ASSERT_NE(nullptr, written);
    EXPECT_EQ(0u, stream.GetSize());
    ULONG put = 0;
    ASSERT_EQ(S_OK, written->Write("abc", 3, &put));
    EXPECT_EQ("abc", stream.GetBytes());

    // After Release both the stream and its bytes are gone, and GetBytes gives empty text rather
    // than failing.
    stream.Release();
    EXPECT_EQ(nullptr, stream.GetStream());
    EXPECT_EQ("", stream.GetBytes());
}

// Each call on an object that was never loaded must fail with InvalidParameter and clear its
// outputs. saved starts as "old", delays as {1, 2} and flags as 0x1234, so any value left behind
// shows.
TEST(ImageObject, EmptyObjectIsRefusedByGdiplus) {
    ImageObject image;
    UINT n = 0;
    int i = 0;
    float f = 0;
    Gdiplus::ARGB color = 0;
    GUID guid = {};
    draw::RectF bounds;
    std::string saved = "old";
    std::vector<UINT> delays = {1, 2};
    std::pair<const char*, std::function<Gdiplus::Status()>> calls[] = {
        {"GetType", [&] { return image.GetType(i); }},
        {"GetWidth", [&] { return image.GetWidth(n); }},
        {"GetHeight", [&] { return image.GetHeight(n); }},
        {"SetPixel", [&] { return image.SetPixel(0, 0, kBlack); }},
        {"GetPixel", [&] { return image.GetPixel(0, 0, color); }},
        {"SetResolution", [&] { return image.SetResolution(96, 96); }},
        {"GetRawFormat", [&] { return image.GetRawFormat(guid); }},
        {"GetDimension", [&] { return image.GetDimension(f, f); }},
        {"GetBounds", [&] { return image.GetBounds(bounds, i); }},
        {"GetHorizontalResolution", [&] { return image.GetHorizontalResolution(f); }},
        {"GetPixelFormat", [&] { return image.GetPixelFormat(i); }},
        {"GetFrameCount", [&] { return image.GetFrameCount(n); }},
        {"GetFrameDelays", [&] { return image.GetFrameDelays(delays); }},
        {"SaveToBytes", [&] { return image.SaveToBytes(saved, L"{557CF406-1A04-11D3-9A73-0000F81EF32E}"); }},
    };
    // The call's name is streamed into the failure message, so a failure names its entry of the
    // table.
    for (auto& call : calls) EXPECT_EQ(Gdiplus::InvalidParameter, call.second()) << call.first;
    EXPECT_EQ("", saved);
    EXPECT_TRUE(delays.empty());

    UINT flags = 0x1234;
    EXPECT_EQ(Gdiplus::InvalidParameter, image.GetFlags(flags));
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(nullptr, image.GetHandle());
}

// A 120 by 40 bitmap made from no buffer. Its last pixel (119, 39) is written and read, which
// shows that the far corner is in range and that the colour comes back unchanged.
TEST(ImageObject, RowBitmapFromScan0) {
    ImageObject row;
    ASSERT_EQ(Gdiplus::Ok, row.CreateFromScan0(120, 40, 0, kRowFormat, nullptr));
    UINT width = 0, height = 0;
    int format = 0;
    row.GetWidth(width);
    row.GetHeight(height);
    row.GetPixelFormat(format);
    EXPECT_EQ(120u, width);
    EXPECT_EQ(40u, height);
    EXPECT_EQ(kRowFormat, format);

    Gdiplus::ARGB color = 0;
    ASSERT_EQ(Gdiplus::Ok, row.SetPixel(119, 39, 0xFF123456));
    ASSERT_EQ(Gdiplus::Ok, row.GetPixel(119, 39, color));
    EXPECT_EQ(0xFF123456u, color);
}

// Loading a second picture must drop the first. The stream then holds exactly the menu's bytes,
// and the size and single frame are those of that 16 by 16 picture.
TEST(ImageObject, LoadingAgainKeepsOnlyTheNewPictureAndBlock) {
    std::string notice = Picture(IDR_NOTICE), menu = Picture(IDR_MENU);
    ASSERT_FALSE(notice.empty());
    ASSERT_FALSE(menu.empty());
    ImageObject image;
    ASSERT_EQ(Gdiplus::Ok, image.LoadFromBytes(notice));
    ASSERT_EQ(Gdiplus::Ok, image.LoadFromBytes(menu));
    EXPECT_EQ(menu.size(), image.stream().GetSize());
    EXPECT_EQ(menu, image.stream().GetBytes());
    UINT width = 0, height = 0, frames = 0;
    image.GetWidth(width);
    image.GetHeight(height);
    EXPECT_EQ(16u, width);
    EXPECT_EQ(16u, height);
    EXPECT_EQ(Gdiplus::Ok, image.GetFrameCount(frames));
    EXPECT_EQ(1u, frames);
}

// Each case starts from an object holding a picture, so a failed creation must also let go of what
// was there; a null handle afterwards shows that nothing of the old picture stays.
TEST(ImageObject, FailedCreationLeavesTheObjectEmpty) {
    std::pair<const char*, std::function<Gdiplus::Status(ImageObject&)>> creations[] = {
        {"LoadFromBytes of nothing", [](ImageObject& i) { return i.LoadFromBytes(""); }},
        {"LoadFromBytes of text", [](ImageObject& i) { return i.LoadFromBytes("not a picture"); }},
        {"LoadFromFile", [](ImageObject& i) { return i.LoadFromFile(L"C:\\no\\such\\picture.png"); }},
        {"CreateFromFile", [](ImageObject& i) { return i.CreateFromFile(L"C:\\no\\such\\picture.png"); }},
        {"CreateFromScan0 of no size",
         [](ImageObject& i) { return i.CreateFromScan0(0, 0, 0, kRowFormat, nullptr); }},
    };
    for (auto& c : creations) {
        ImageObject image;
        ASSERT_EQ(Gdiplus::Ok, image.LoadFromBytes(Picture(IDR_MENU)));
        EXPECT_NE(Gdiplus::Ok, c.second(image)) << c.first;
        EXPECT_EQ(nullptr, image.GetHandle()) << c.first;
    }
}

// The loading animation has 12 frames, and GetFrameDelays gives one delay per frame.
TEST(ImageObject, FramesOfAnAnimation) {
    ImageObject spinner;
    ASSERT_EQ(Gdiplus::Ok, spinner.LoadFromBytes(Picture(IDR_LOADING)));
    UINT frames = 0;
    ASSERT_EQ(Gdiplus::Ok, spinner.GetFrameCount(frames));
    EXPECT_EQ(12u, frames);
    std::vector<UINT> delays;
    ASSERT_EQ(Gdiplus::Ok, spinner.GetFrameDelays(delays));
    EXPECT_EQ(frames, delays.size());

    // A still picture has no delays to give.
    ImageObject still;
    ASSERT_EQ(Gdiplus::Ok, still.LoadFromBytes(Picture(IDR_MENU)));
    // A still picture fails GetFrameDelays and leaves the vector emptied of the 12 delays it held.
    EXPECT_NE(Gdiplus::Ok, still.GetFrameDelays(delays));
    EXPECT_TRUE(delays.empty());
}

// The PNG encoder is found by its MIME type among those GDI+ lists. Its signature pattern is
// signatureCount signatures of signatureSize bytes each.
TEST(ImageObject, SavedPngLoadsBackTheSamePixels) {
    std::vector<draw::EncoderInfo> encoders;
    ASSERT_EQ(Gdiplus::Ok, ImageObject::GetEncoders(encoders));
    const draw::EncoderInfo* png = nullptr;
    for (const auto& e : encoders)
        if (e.mimeType == L"image/png") png = &e;
    ASSERT_NE(nullptr, png);
    EXPECT_EQ(png->signatureCount * png->signatureSize, png->signaturePattern.size());

    ImageObject original;
    ASSERT_EQ(Gdiplus::Ok, original.CreateFromScan0(30, 20, 0, kRowFormat, nullptr));
    original.SetPixel(7, 9, 0xFF2040C0);
    std::string bytes;
    // SaveToBytes takes the encoder's class identifier as braced text, built here by GuidText.
    ASSERT_EQ(Gdiplus::Ok, original.SaveToBytes(bytes, GuidText(png->classId)));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ("\x89PNG", bytes.substr(0, 4));

    ImageObject copy;
    // Loading the bytes back must give the same width, the pixel written at (7, 9), and a raw
    // format equal to the encoder's format identifier.
    ASSERT_EQ(Gdiplus::Ok, copy.LoadFromBytes(bytes));
    UINT width = 0;
    Gdiplus::ARGB color = 0;
    copy.GetWidth(width);
    copy.GetPixel(7, 9, color);
    EXPECT_EQ(30u, width);
    EXPECT_EQ(0xFF2040C0u, color);
    GUID format = {};
    ASSERT_EQ(Gdiplus::Ok, copy.GetRawFormat(format));
    EXPECT_TRUE(IsEqualGUID(png->formatId, format));

    // An identifier that names no encoder writes nothing.
    std::string none = "old";
    EXPECT_NE(Gdiplus::Ok, original.SaveToBytes(none, L"not a class id"));
    // The output is cleared even when saving fails, so "old" does not survive.
    EXPECT_EQ("", none);
}

}  // namespace
