#include <algorithm>
#include <string>

#include "form/dpi.h"
#include "sys/gbk.h"
#include "sys/text.h"
#include "controls/button_pictures.h"
#include "controls/item_list_box.h"
#include "draw/brush_object.h"
#include "draw/font_object.h"
#include "draw/graphics_object.h"
#include "draw/image_object.h"
#include "draw/pen_object.h"
#include "draw/string_format_object.h"

namespace controls {

namespace {

constexpr COLORREF kTextColor = RGB(56, 56, 56);
constexpr COLORREF kSecondaryColor = RGB(161, 159, 159);
constexpr COLORREF kInstalledColor = RGB(40, 140, 70);
constexpr COLORREF kUpdatableColor = RGB(220, 110, 0);
constexpr int kGapBeforeState = 10;
constexpr COLORREF kFrameGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kRgb32 = 0x22009;  // PixelFormat32bppRGB
constexpr int kSmoothingNone = 3;
constexpr int kAntiAliasGridFit = 3;
constexpr int kPixelUnit = 2;
constexpr int kBold = 1, kRegular = 0, kUnderline = 4;
constexpr int kSecondaryPixelsPerByte = 7;
constexpr int kNoWrap = 0x1000;  // StringFormatFlagsNoWrap: a line ends only at a line break
constexpr int kHighQualityBicubic = 7;
const wchar_t kEllipsis[] = L"\u2026";
constexpr int kTextLeft = 70;
constexpr int kGapBeforeButton = 8;
constexpr int kLinkLeftOfButton = 75;
constexpr int kFocusInset = 3;
const wchar_t kLinkText[] = L"下载到本地";

Gdiplus::ARGB Argb(COLORREF c) {
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

int ClientWidth(HWND list) {
    RECT client = {};
    GetClientRect(list, &client);
    return client.right - client.left;
}

void DrawFrame(draw::GraphicsObject& g, draw::PenObject& pen, draw::BrushObject& brush, RowLook look, float w,
               float h) {
    pen.Create(Argb(kFrameGrey), 1.0f);
    switch (look) {
        case RowLook::Normal:
            g.DrawLine(pen, 0, h - 1, w, h - 1);  // separator along the bottom
            break;
        case RowLook::Selected:
            g.DrawRectangle(pen, 0, 0, w - 1, h - 1);
            brush.CreateLinear({0, 0}, {0, h - 1}, Argb(kWhite), Argb(kWhite));
            g.FillRectangle(brush, 0, 0, w - 4, h - 4);
            break;
        case RowLook::Hovered:
            g.DrawRectangle(pen, 0, 0, w - 1, h - 1);
            pen.SetColor(Argb(kWhite));
            g.DrawRectangle(pen, 1, 0, w - 3, h - 3);
            brush.CreateLinear({0, 0}, {0, h - 2}, Argb(kWhite), Argb(kWhite));
            g.FillRectangle(brush, 2, 2, w - 4, h - 4);
            break;
    }
}

float Width(draw::GraphicsObject& g, const std::wstring& text, draw::FontObject& font,
            draw::StringFormatObject& format) {
    draw::RectF bounds;
    g.MeasureString(text, {0, 0, 0, 0}, font, format, bounds);
    return bounds.width;
}

// The longest start of the line that fits the width with "…" after it.
std::wstring Shortened(draw::GraphicsObject& g, const std::wstring& line, float width, draw::FontObject& font,
                       draw::StringFormatObject& format) {
    size_t fits = 0, tooLong = line.size();
    while (tooLong - fits > 1) {
        size_t mid = (fits + tooLong) / 2;
        if (Width(g, line.substr(0, mid) + kEllipsis, font, format) <= width)
            fits = mid;
        else
            tooLong = mid;
    }
    return line.substr(0, fits) + kEllipsis;
}

// Draws text at (x, y), each line that is wider than width ending in "…"; answers
// whether any line was cut.
bool DrawTrimmed(draw::GraphicsObject& g, const std::wstring& text, float x, float y, float width,
                 draw::FontObject& font, draw::BrushObject& brush) {
    draw::StringFormatObject format;
    format.Create(kNoWrap);
    std::wstring shown;
    bool cut = false;
    for (size_t start = 0;;) {
        size_t end = text.find(L"\r\n", start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (Width(g, line, font, format) > width) {
            line = Shortened(g, line, width, font, format);
            cut = true;
        }
        shown += line;
        if (end == std::wstring::npos) break;
        shown += L"\r\n";
        start = end + 2;
    }
    g.DrawString(shown, x, y, font, brush);
    return cut;
}

// The dotted rectangle Windows draws around the item that has the keyboard.
void DrawFocusMark(draw::GraphicsObject& g, int w, int h, int inset) {
    HDC dc = nullptr;
    if (g.GetDC(dc) != Gdiplus::Ok) return;
    RECT mark = {inset, inset, w - inset, h - inset};
    DrawFocusRect(dc, &mark);
    g.ReleaseDC(dc);
}

}  // namespace

void ItemListBox::SetFontName(const std::wstring& family) {
    fontName_ = family;
}

// Paints the row off screen and copies it in one go, so it never flickers; stores
// where its button went for the hit tests. Every size is for 96 DPI, scaled to the
// list's; pictures are then resampled in high quality.
void ItemListBox::DrawRow(HWND list, int index, RowLook look, bool focusMark) {
    int count = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    ItemRow* row = Row(index);
    if (index < 0 || index >= count || !row) return;
    RECT rowRect = {};
    SendMessageW(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rowRect));
    int w = rowRect.right - rowRect.left, h = rowRect.bottom - rowRect.top;

    // Declared in this order so the surfaces go before the images they draw on.
    draw::ImageObject bitmap, picture;
    draw::GraphicsObject g, screen;
    draw::BrushObject brush;
    draw::PenObject pen;
    draw::FontObject font;

    auto px = [this](int designed) { return (float)Scaled(designed); };

    bitmap.CreateFromScan0(w, h, 0, kRgb32, nullptr);
    g.CreateFromImage(bitmap);
    g.SetSmoothingMode(kSmoothingNone);
    g.SetTextRenderingHint(kAntiAliasGridFit);
    if (dpi_ != form::kDesignDpi) g.SetInterpolationMode(kHighQualityBicubic);

    brush.CreateSolidFill(Argb(kWhite));
    g.FillRectangle(brush, 0, 0, (float)w, (float)h);
    DrawFrame(g, pen, brush, look, (float)w, (float)h);

    picture.LoadFromBytes(row->icon ? *row->icon : std::string());
    g.DrawImageRect(picture, px(10), px(7), px(48), px(48));  // whatever the icon's own size

    // Title and description end before the button (and the link left of it).
    int cw = ClientWidth(list);
    float textLeft = px(kTextLeft);
    float titleRight = (float)(cw - Scaled(120)) - px(kGapBeforeButton);
    float textRight = HasLink(row->kind) ? titleRight - px(kLinkLeftOfButton) : titleRight;
    float titleTop = px(5);
    float titleWidth = titleRight - textLeft;
    if (!row->state.empty()) {
        // The state follows the title and is never cut; the title gives way to it.
        draw::StringFormatObject format;
        format.Create(kNoWrap);
        font.Create(fontName_, px(12), kRegular, kPixelUnit);
        float stateWidth = Width(g, row->state, font, format);
        titleWidth = std::max(0.0f, titleWidth - stateWidth - px(kGapBeforeState));
        font.Create(fontName_, px(14), kBold, kPixelUnit);
        float stateLeft =
            textLeft + std::min(Width(g, row->title, font, format), titleWidth) + px(kGapBeforeState);
        font.Create(fontName_, px(12), kRegular, kPixelUnit);
        brush.CreateSolidFill(Argb(row->updatable ? kUpdatableColor : kInstalledColor));
        g.DrawString(row->state, stateLeft, titleTop + px(2), font, brush);
    }
    font.Create(fontName_, px(14), kBold, kPixelUnit);
    brush.CreateSolidFill(Argb(kTextColor));
    bool cut = DrawTrimmed(g, row->title, textLeft, titleTop, titleWidth, font, brush);

    // Ends near the right edge at 7 pixels per byte of its narrow form.
    int bytes = (int)sys::ToGbk(row->secondaryText).size();
    font.Create(fontName_, px(12), kRegular, kPixelUnit);
    brush.CreateSolidFill(Argb(kSecondaryColor));
    g.DrawString(row->secondaryText, (float)(cw - Scaled(kSecondaryPixelsPerByte * bytes)), px(20), font,
                 brush);

    font.Create(fontName_, px(12), kRegular, kPixelUnit);
    brush.CreateSolidFill(Argb(kTextColor));
    cut |= DrawTrimmed(g, row->description, textLeft, px(25), textRight - textLeft, font, brush);
    row->textCut = cut;

    cw = ClientWidth(list);
    row->buttonRect = {cw - Scaled(120), Scaled(15), Scaled(100), Scaled(30)};
    int bx = row->buttonRect.x, by = row->buttonRect.y;

    // No picture (kind 3) leaves the image empty, and drawing it draws nothing.
    picture.LoadFromBytes(ButtonPictureBytes(PictureFor(row->kind, row->buttonState)));
    if (HasLink(row->kind)) {
        font.Create(fontName_, px(12), kUnderline, kPixelUnit);
        brush.CreateSolidFill(Argb(kTextColor));
        g.DrawString(kLinkText, (float)(bx - Scaled(kLinkLeftOfButton)), (float)(by + Scaled(10)), font,
                     brush);
    }
    g.DrawImageRect(picture, (float)bx, (float)by, (float)row->buttonRect.width,
                    (float)row->buttonRect.height);
    if (focusMark) DrawFocusMark(g, w, h, Scaled(kFocusInset));

    screen.CreateFromHWND(list);
    screen.DrawImage(bitmap, (float)rowRect.left, (float)rowRect.top);
}

}  // namespace controls
