/*
 * Implements GraphicsObject by passing each drawing, clipping, transform and query call to the
 * flat GDI+ API on the one GpGraphics handle it owns. Modes, orders and fill rules arrive as plain
 * ints, and small helpers cast them to GDI+ enums. Point and rectangle lists are packed into GDI+
 * arrays by Pack and trimmed by ListCount. The creation calls build a handle into a local and then
 * hand it to SetHandle, which deletes any earlier surface first. Each method other than Release
 * and SetHandle returns the GDI+ Status unchanged and gives its results through reference
 * parameters.
 */
#include "draw/graphics_object.h"

#include "draw/brush_object.h"
#include "draw/font_object.h"
#include "draw/image_object.h"
#include "draw/pen_object.h"
#include "draw/string_format_object.h"
#include "draw/text_convert.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

// The int is cast unchecked, so callers must pass a valid Gdiplus::CombineMode value; 0 is
// CombineModeReplace, the default in the header.
static Gdiplus::CombineMode Combine(int mode) {
    return static_cast<Gdiplus::CombineMode>(mode);
}
// A matrix order passed as an int; 0 is MatrixOrderPrepend, so by default a new transform applies
// before the existing world transform.
static Gdiplus::MatrixOrder Order(int order) {
    return static_cast<Gdiplus::MatrixOrder>(order);
}
// A fill rule passed as an int; 0 is FillModeAlternate, and 1 is FillModeWinding.
static Gdiplus::FillMode Fill(int mode) {
    return static_cast<Gdiplus::FillMode>(mode);
}

// Turns a GDI+ BOOL into a bool that is true only when the call succeeded and the answer was
// nonzero. A failed call therefore reads as false, even if GDI+ wrote something into result. The
// status is passed back unchanged.
static Status TestBool(Status s, BOOL result, bool& out) {
    out = s == Gdiplus::Ok && result;
    return s;
}

// Safe to call twice, because the handle is nulled after deletion; the destructor and SetHandle
// both rely on this.
void GraphicsObject::Release() {
    if (graphics_) GdipDeleteGraphics(graphics_);
    graphics_ = nullptr;
}

// Takes ownership of graphics. Any earlier surface is deleted first, so assigning the same handle
// twice would delete it.
void GraphicsObject::SetHandle(Gdiplus::GpGraphics* graphics) {
    Release();
    graphics_ = graphics;
}

// out starts null, so if the call writes nothing the object ends up empty rather than keeping its
// old surface. The image must outlive this surface.
Status GraphicsObject::CreateFromImage(ImageObject& image) {
    Gdiplus::GpGraphics* out = nullptr;
    Status s = GdipGetImageGraphicsContext(image.GetHandle(), &out);
    SetHandle(out);
    return s;
}

// Same pattern as CreateFromImage: the old surface is released whatever the outcome.
Status GraphicsObject::CreateFromHWND(HWND window) {
    Gdiplus::GpGraphics* out = nullptr;
    Status s = GdipCreateFromHWND(window, &out);
    SetHandle(out);
    return s;
}

// The defaulted segment count uses the count after ListCount. For example, 5 points with count -1
// draw all 5, so segments becomes 4 and the curve runs through every point from offset 0.
Status GraphicsObject::DrawCurve(PenObject& pen, const std::vector<PointF>& points, int count, int offset,
                                 int segments, float tension) {
    count = ListCount(count, points.size());
    if (segments < 0) segments = count - 1;
    auto packed = Pack(points);
    return GdipDrawCurve3(graphics_, pen.GetHandle(), packed.data(), count, offset, segments, tension);
}

// The whole list is packed, but only the first count points (after ListCount) are passed to GDI+.
Status GraphicsObject::DrawLines(PenObject& pen, const std::vector<PointF>& points, int count) {
    auto packed = Pack(points);
    return GdipDrawLines(graphics_, pen.GetHandle(), packed.data(), ListCount(count, points.size()));
}

Status GraphicsObject::DrawLine(PenObject& pen, float x1, float y1, float x2, float y2) {
    return GdipDrawLine(graphics_, pen.GetHandle(), x1, y1, x2, y2);
}

Status GraphicsObject::SetSmoothingMode(int mode) {
    return GdipSetSmoothingMode(graphics_, static_cast<Gdiplus::SmoothingMode>(mode));
}

Status GraphicsObject::SetInterpolationMode(int mode) {
    return GdipSetInterpolationMode(graphics_, static_cast<Gdiplus::InterpolationMode>(mode));
}

// m starts as SmoothingModeInvalid so that a call which writes nothing reports that value.
Status GraphicsObject::GetSmoothingMode(int& mode) {
    Gdiplus::SmoothingMode m = Gdiplus::SmoothingModeInvalid;
    Status s = GdipGetSmoothingMode(graphics_, &m);
    mode = m;
    return s;
}

Status GraphicsObject::SetTextRenderingHint(int hint) {
    return GdipSetTextRenderingHint(graphics_, static_cast<Gdiplus::TextRenderingHint>(hint));
}

// Defaults to TextRenderingHintSystemDefault if GDI+ writes nothing.
Status GraphicsObject::GetTextRenderingHint(int& hint) {
    Gdiplus::TextRenderingHint h = Gdiplus::TextRenderingHintSystemDefault;
    Status s = GdipGetTextRenderingHint(graphics_, &h);
    hint = h;
    return s;
}

// The text is converted by TextToWide, and the last element of that vector is left out of the
// length passed to GDI+. A null format means GDI+ uses its default layout.
Status GraphicsObject::DrawString(const std::wstring& text, float x, float y, FontObject& font,
                                  BrushObject& brush) {
    std::vector<wchar_t> wide = TextToWide(text);
    // A zero-size layout rectangle only anchors the text's upper-left corner at x, y.
    Gdiplus::RectF layout(x, y, 0, 0);  // no size: GDI+ neither wraps nor clips
    return GdipDrawString(graphics_, wide.data(), (INT)wide.size() - 1, font.GetHandle(), &layout, nullptr,
                          brush.GetHandle());
}

// The layout rectangle is converted to the GDI+ type before the call, and the measured box is
// converted back. The two trailing nulls skip the character and line counts GDI+ could report.
Status GraphicsObject::MeasureString(const std::wstring& text, const RectF& layout, FontObject& font,
                                     StringFormatObject& format, RectF& bounds) {
    std::vector<wchar_t> wide = TextToWide(text);
    Gdiplus::RectF r = ToGdip(layout), measured;
    Status s = GdipMeasureString(graphics_, wide.data(), (INT)wide.size() - 1, font.GetHandle(), &r,
                                 format.GetHandle(), &measured, nullptr, nullptr);
    bounds = FromGdip(measured);
    return s;
}

// While this DC is held, GDI+ refuses other calls on the same surface. Each GetDC must be paired
// with ReleaseDC on the same dc before drawing again.
Status GraphicsObject::GetDC(HDC& dc) {
    return GdipGetDC(graphics_, &dc);
}

Status GraphicsObject::ReleaseDC(HDC dc) {
    return GdipReleaseDC(graphics_, dc);
}

Status GraphicsObject::FillRectangle(BrushObject& brush, float x, float y, float width, float height) {
    return GdipFillRectangle(graphics_, brush.GetHandle(), x, y, width, height);
}

// Fills the whole surface, within the current clip, with one ARGB value, replacing the pixels
// rather than blending over them.
Status GraphicsObject::Clear(Gdiplus::ARGB color) {
    return GdipGraphicsClear(graphics_, color);
}

// The curve closes back to the first point; tension 0.5 is the header default.
Status GraphicsObject::DrawClosedCurve(PenObject& pen, const std::vector<PointF>& points, int count,
                                       float tension) {
    auto packed = Pack(points);
    return GdipDrawClosedCurve2(graphics_, pen.GetHandle(), packed.data(), ListCount(count, points.size()),
                                tension);
}

Status GraphicsObject::DrawArc(PenObject& pen, float x, float y, float width, float height, float startAngle,
                               float sweepAngle) {
    return GdipDrawArc(graphics_, pen.GetHandle(), x, y, width, height, startAngle, sweepAngle);
}

Status GraphicsObject::DrawBezier(PenObject& pen, float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x4, float y4) {
    return GdipDrawBezier(graphics_, pen.GetHandle(), x1, y1, x2, y2, x3, y3, x4, y4);
}

Status GraphicsObject::DrawBeziers(PenObject& pen, const std::vector<PointF>& points, int count) {
    auto packed = Pack(points);
    return GdipDrawBeziers(graphics_, pen.GetHandle(), packed.data(), ListCount(count, points.size()));
}

Status GraphicsObject::DrawRectangle(PenObject& pen, float x, float y, float width, float height) {
    return GdipDrawRectangle(graphics_, pen.GetHandle(), x, y, width, height);
}

Status GraphicsObject::DrawRectangles(PenObject& pen, const std::vector<RectF>& rects, int count) {
    auto packed = Pack(rects);
    return GdipDrawRectangles(graphics_, pen.GetHandle(), packed.data(), ListCount(count, rects.size()));
}

Status GraphicsObject::DrawEllipse(PenObject& pen, float x, float y, float width, float height) {
    return GdipDrawEllipse(graphics_, pen.GetHandle(), x, y, width, height);
}

Status GraphicsObject::DrawPie(PenObject& pen, float x, float y, float width, float height, float startAngle,
                               float sweepAngle) {
    return GdipDrawPie(graphics_, pen.GetHandle(), x, y, width, height, startAngle, sweepAngle);
}

Status GraphicsObject::DrawPolygon(PenObject& pen, const std::vector<PointF>& points, int count) {
    auto packed = Pack(points);
    return GdipDrawPolygon(graphics_, pen.GetHandle(), packed.data(), ListCount(count, points.size()));
}

Status GraphicsObject::FillRectangles(BrushObject& brush, const std::vector<RectF>& rects, int count) {
    auto packed = Pack(rects);
    return GdipFillRectangles(graphics_, brush.GetHandle(), packed.data(), ListCount(count, rects.size()));
}

// fillMode matters only for self-crossing polygons, where it decides which overlapping areas count
// as inside.
Status GraphicsObject::FillPolygon(BrushObject& brush, const std::vector<PointF>& points, int count,
                                   int fillMode) {
    auto packed = Pack(points);
    return GdipFillPolygon(graphics_, brush.GetHandle(), packed.data(), ListCount(count, points.size()),
                           Fill(fillMode));
}

Status GraphicsObject::FillEllipse(BrushObject& brush, float x, float y, float width, float height) {
    return GdipFillEllipse(graphics_, brush.GetHandle(), x, y, width, height);
}

Status GraphicsObject::FillPie(BrushObject& brush, float x, float y, float width, float height,
                               float startAngle, float sweepAngle) {
    return GdipFillPie(graphics_, brush.GetHandle(), x, y, width, height, startAngle, sweepAngle);
}

// The tension shapes the curve, and the fill rule decides the inside, as in FillPolygon.
Status GraphicsObject::FillClosedCurve(BrushObject& brush, const std::vector<PointF>& points, int count,
                                       float tension, int fillMode) {
    auto packed = Pack(points);
    return GdipFillClosedCurve2(graphics_, brush.GetHandle(), packed.data(), ListCount(count, points.size()),
                                tension, Fill(fillMode));
}

Status GraphicsObject::DrawPath(PenObject& pen, Gdiplus::GpPath* path) {
    return GdipDrawPath(graphics_, pen.GetHandle(), path);
}

Status GraphicsObject::FillPath(BrushObject& brush, Gdiplus::GpPath* path) {
    return GdipFillPath(graphics_, brush.GetHandle(), path);
}

Status GraphicsObject::FillRegion(BrushObject& brush, Gdiplus::GpRegion* region) {
    return GdipFillRegion(graphics_, brush.GetHandle(), region);
}

Status GraphicsObject::DrawImage(ImageObject& image, float x, float y) {
    return GdipDrawImage(graphics_, image.GetHandle(), x, y);
}

Status GraphicsObject::DrawImageRect(ImageObject& image, float x, float y, float width, float height) {
    return GdipDrawImageRect(graphics_, image.GetHandle(), x, y, width, height);
}

// GDI+ derives the fourth corner from these three, so the image can be drawn sheared or rotated
// into a parallelogram.
Status GraphicsObject::DrawImagePoints(ImageObject& image, float x1, float y1, float x2, float y2, float x3,
                                       float y3) {
    Gdiplus::PointF corners[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    return GdipDrawImagePoints(graphics_, image.GetHandle(), corners, 3);
}

// Draws only the source rectangle, measured in srcUnit, unscaled at x, y.
Status GraphicsObject::DrawImagePointRect(ImageObject& image, float x, float y, float srcX, float srcY,
                                          float srcWidth, float srcHeight, int srcUnit) {
    return GdipDrawImagePointRect(graphics_, image.GetHandle(), x, y, srcX, srcY, srcWidth, srcHeight,
                                  static_cast<Gdiplus::Unit>(srcUnit));
}

// Takes source's current clip and combines it into this surface's clip.
Status GraphicsObject::SetClipGraphics(GraphicsObject& source, int combineMode) {
    return GdipSetClipGraphics(graphics_, source.GetHandle(), Combine(combineMode));
}

Status GraphicsObject::SetClipRect(float x, float y, float width, float height, int combineMode) {
    return GdipSetClipRect(graphics_, x, y, width, height, Combine(combineMode));
}

Status GraphicsObject::SetClipPath(Gdiplus::GpPath* path, int combineMode) {
    return GdipSetClipPath(graphics_, path, Combine(combineMode));
}

Status GraphicsObject::SetClipRegion(Gdiplus::GpRegion* region, int combineMode) {
    return GdipSetClipRegion(graphics_, region, Combine(combineMode));
}

// The HRGN is only read; the caller keeps ownership of it.
Status GraphicsObject::SetClipHrgn(HRGN region, int combineMode) {
    return GdipSetClipHrgn(graphics_, region, Combine(combineMode));
}

Status GraphicsObject::ResetClip() {
    return GdipResetClip(graphics_);
}

Status GraphicsObject::TranslateClip(float dx, float dy) {
    return GdipTranslateClip(graphics_, dx, dy);
}

// region must be a region the caller created; GDI+ copies the clip into it.
Status GraphicsObject::GetClip(Gdiplus::GpRegion* region) {
    return GdipGetClip(graphics_, region);
}

// bounds is converted as passed in and then overwritten with the clip's bounding box in world
// units.
Status GraphicsObject::GetClipBounds(RectF& bounds) {
    Gdiplus::RectF r = ToGdip(bounds);
    Status s = GdipGetClipBounds(graphics_, &r);
    bounds = FromGdip(r);
    return s;
}

Status GraphicsObject::IsClipEmpty(bool& empty) {
    BOOL b = FALSE;
    return TestBool(GdipIsClipEmpty(graphics_, &b), b, empty);
}

// Like GetClipBounds, but limited to the visible part of the surface.
Status GraphicsObject::GetVisibleClipBounds(RectF& bounds) {
    Gdiplus::RectF r = ToGdip(bounds);
    Status s = GdipGetVisibleClipBounds(graphics_, &r);
    bounds = FromGdip(r);
    return s;
}

Status GraphicsObject::IsVisibleClipEmpty(bool& empty) {
    BOOL b = FALSE;
    return TestBool(GdipIsVisibleClipEmpty(graphics_, &b), b, empty);
}

// x and y are in world coordinates, so the current world transform and clip both apply.
Status GraphicsObject::IsVisiblePoint(float x, float y, bool& visible) {
    BOOL b = FALSE;
    return TestBool(GdipIsVisiblePoint(graphics_, x, y, &b), b, visible);
}

Status GraphicsObject::IsVisibleRect(float x, float y, float width, float height, bool& visible) {
    BOOL b = FALSE;
    return TestBool(GdipIsVisibleRect(graphics_, x, y, width, height, &b), b, visible);
}

Status GraphicsObject::SetWorldTransform(Gdiplus::GpMatrix* matrix) {
    return GdipSetWorldTransform(graphics_, matrix);
}

Status GraphicsObject::GetWorldTransform(Gdiplus::GpMatrix* matrix) {
    return GdipGetWorldTransform(graphics_, matrix);
}

Status GraphicsObject::ResetWorldTransform() {
    return GdipResetWorldTransform(graphics_);
}

// Each transform call composes with the current world transform instead of replacing it;
// ResetWorldTransform returns to identity.
Status GraphicsObject::TranslateWorldTransform(float dx, float dy, int order) {
    return GdipTranslateWorldTransform(graphics_, dx, dy, Order(order));
}

Status GraphicsObject::ScaleWorldTransform(float sx, float sy, int order) {
    return GdipScaleWorldTransform(graphics_, sx, sy, Order(order));
}

Status GraphicsObject::RotateWorldTransform(float angle, int order) {
    return GdipRotateWorldTransform(graphics_, angle, Order(order));
}

Status GraphicsObject::MultiplyWorldTransform(Gdiplus::GpMatrix* matrix, int order) {
    return GdipMultiplyWorldTransform(graphics_, matrix, Order(order));
}

// The horizontal resolution of the device or image under this surface.
Status GraphicsObject::GetDpiX(float& dpi) {
    return GdipGetDpiX(graphics_, &dpi);
}

Status GraphicsObject::GetDpiY(float& dpi) {
    return GdipGetDpiY(graphics_, &dpi);
}

}  // namespace draw
