/*
 * Wraps the GDI+ flat-API brush calls for the one brush handle a BrushObject owns. Each Create
 * function builds a new brush into a local pointer and hands it to SetHandle, which deletes the
 * brush held before. Clone and GetTextureImage hand their result to another object the same way.
 * Calls for one kind cast the single handle to that kind and pass it on unchecked, leaving GDI+ to
 * answer for a brush of another kind. Enum settings travel as ints and are cast at the call, and
 * list setters and getters size their counts against the vectors given.
 */
#include "draw/brush_object.h"

#include <algorithm>

#include "draw/image_object.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

// Every linear gradient is created tiling, and the wrap-mode getters start from it so the int they
// return is defined even when GDI+ writes nothing.
static const Gdiplus::WrapMode kTile = Gdiplus::WrapModeTile;

// Casts straight through, so 0 tiles and 4 clamps as GDI+ numbers its WrapMode values; no range
// check is made.
static Gdiplus::WrapMode Wrap(int mode) {
    return static_cast<Gdiplus::WrapMode>(mode);
}
// GDI+ numbers MatrixOrderPrepend 0 and MatrixOrderAppend 1, so the default order 0 applies the
// new operation before the existing transform.
static Gdiplus::MatrixOrder Order(int order) {
    return static_cast<Gdiplus::MatrixOrder>(order);
}

// A blend list grown to hold what a getter is asked to write into it.
template <typename T>
static void Hold(std::vector<T>& list, int count) {
    // Only grows: a count of zero or less, or a list already long enough, leaves the list as it
    // is, so entries past count survive. Asking for 6 with a 4-entry list resizes it to 6.
    if (count > 0 && list.size() < (size_t)count) list.resize(count);
}

void BrushObject::Release() {
    // Null is skipped, and brush_ is cleared afterwards so a second Release or the destructor
    // deletes nothing again.
    if (brush_) GdipDeleteBrush(brush_);
    brush_ = nullptr;
}

Status BrushObject::CreateSolidFill(Gdiplus::ARGB color) {
    Gdiplus::GpSolidFill* out = nullptr;
    Status s = GdipCreateSolidFill(color, &out);
    // Runs whatever the status, so the earlier brush is gone even when creation fails; the object
    // then holds whatever GDI+ left in out, null if it wrote nothing.
    SetHandle(out);
    return s;
}

void BrushObject::SetHandle(Gdiplus::GpBrush* brush) {
    // The brush held is deleted first; the new handle becomes owned and is deleted by the next
    // Release.
    Release();
    brush_ = brush;
}

Status BrushObject::Clone(BrushObject& target) {
    Gdiplus::GpBrush* out = nullptr;
    // The copy is made before target releases its brush, so cloning an object into itself replaces
    // its brush with the copy and deletes the original.
    Status s = GdipCloneBrush(brush_, &out);
    target.SetHandle(out);
    return s;
}

Status BrushObject::GetType(int& type) {
    // Seeded so type has a defined value if GDI+ reports failure without writing.
    Gdiplus::BrushType t = Gdiplus::BrushTypeSolidColor;
    Status s = GdipGetBrushType(brush_, &t);
    type = t;
    return s;
}

Status BrushObject::SetSolidFillColor(Gdiplus::ARGB color) {
    return GdipSetSolidFillColor(solid(), color);
}

Status BrushObject::GetSolidFillColor(Gdiplus::ARGB& color) {
    return GdipGetSolidFillColor(solid(), &color);
}

Status BrushObject::CreateHatch(int style, Gdiplus::ARGB foreColor, Gdiplus::ARGB backColor) {
    Gdiplus::GpHatch* out = nullptr;
    Status s = GdipCreateHatchBrush(static_cast<Gdiplus::HatchStyle>(style), foreColor, backColor, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::GetHatchStyle(int& style) {
    Gdiplus::HatchStyle h = Gdiplus::HatchStyleHorizontal;
    Status s = GdipGetHatchStyle(hatch(), &h);
    style = h;
    return s;
}

Status BrushObject::GetHatchForegroundColor(Gdiplus::ARGB& color) {
    return GdipGetHatchForegroundColor(hatch(), &color);
}

Status BrushObject::GetHatchBackgroundColor(Gdiplus::ARGB& color) {
    return GdipGetHatchBackgroundColor(hatch(), &color);
}

Status BrushObject::CreateLinear(const PointF& start, const PointF& end, Gdiplus::ARGB startColor,
                                 Gdiplus::ARGB endColor) {
    Gdiplus::PointF p1 = ToGdip(start), p2 = ToGdip(end);
    Gdiplus::GpLineGradient* out = nullptr;
    Status s = GdipCreateLineBrush(&p1, &p2, startColor, endColor, kTile, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::CreateLinearFromRect(const RectF& rect, Gdiplus::ARGB startColor, Gdiplus::ARGB endColor,
                                         int gradientMode) {
    Gdiplus::RectF r = ToGdip(rect);
    Gdiplus::GpLineGradient* out = nullptr;
    Status s = GdipCreateLineBrushFromRect(
        &r, startColor, endColor, static_cast<Gdiplus::LinearGradientMode>(gradientMode), kTile, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::CreateLinearFromRectWithAngle(const RectF& rect, Gdiplus::ARGB startColor,
                                                  Gdiplus::ARGB endColor, float angle, bool angleScalable) {
    Gdiplus::RectF r = ToGdip(rect);
    Gdiplus::GpLineGradient* out = nullptr;
    Status s =
        GdipCreateLineBrushFromRectWithAngle(&r, startColor, endColor, angle, angleScalable, kTile, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::SetLineColors(Gdiplus::ARGB startColor, Gdiplus::ARGB endColor) {
    return GdipSetLineColors(line(), startColor, endColor);
}

Status BrushObject::GetLineColors(Gdiplus::ARGB& startColor, Gdiplus::ARGB& endColor) {
    // GDI+ fills a two-entry array, start colour then end colour; zeroed first so both outputs are
    // defined if it fails.
    Gdiplus::ARGB colors[2] = {};
    Status s = GdipGetLineColors(line(), colors);
    startColor = colors[0];
    endColor = colors[1];
    return s;
}

Status BrushObject::GetLineRect(RectF& rect) {
    // r starts as the caller's rect and is copied back whatever the status, so rect keeps its
    // value when GDI+ leaves r unwritten.
    Gdiplus::RectF r = ToGdip(rect);
    Status s = GdipGetLineRect(line(), &r);
    rect = FromGdip(r);
    return s;
}

Status BrushObject::SetLineGammaCorrection(bool useGamma) {
    return GdipSetLineGammaCorrection(line(), useGamma);
}

Status BrushObject::GetLineGammaCorrection(bool& useGamma) {
    BOOL b = FALSE;
    Status s = GdipGetLineGammaCorrection(line(), &b);
    // Any nonzero BOOL counts as true.
    useGamma = b != FALSE;
    return s;
}

Status BrushObject::GetLineBlendCount(int& count) {
    return GdipGetLineBlendCount(line(), &count);
}

Status BrushObject::SetLineBlend(const std::vector<float>& factors, const std::vector<float>& positions,
                                 int count) {
    // The count is cut to the shorter list: with 5 factors and 3 positions, a count of -1 or 10
    // becomes 3, while 2 stays 2.
    count = ListCount(count, std::min(factors.size(), positions.size()));
    return GdipSetLineBlend(line(), factors.data(), positions.data(), count);
}

Status BrushObject::GetLineBlend(std::vector<float>& factors, std::vector<float>& positions, int count) {
    // Both lists are grown to count before GDI+ writes count entries into them; count itself goes
    // to GDI+ unchanged.
    Hold(factors, count);
    Hold(positions, count);
    return GdipGetLineBlend(line(), factors.data(), positions.data(), count);
}

Status BrushObject::GetLinePresetBlendCount(int& count) {
    return GdipGetLinePresetBlendCount(line(), &count);
}

Status BrushObject::SetLinePresetBlend(const std::vector<Gdiplus::ARGB>& colors,
                                       const std::vector<float>& positions, int count) {
    // Cut as in SetLineBlend: 4 colours and 6 positions with count -1 give 4.
    count = ListCount(count, std::min(colors.size(), positions.size()));
    return GdipSetLinePresetBlend(line(), colors.data(), positions.data(), count);
}

Status BrushObject::GetLinePresetBlend(std::vector<Gdiplus::ARGB>& colors, std::vector<float>& positions,
                                       int count) {
    // Grown as in GetLineBlend; GetLinePresetBlendCount gives the count to ask for.
    Hold(colors, count);
    Hold(positions, count);
    return GdipGetLinePresetBlend(line(), colors.data(), positions.data(), count);
}

// Replaces whatever blend the brush had with GDI+'s bell-shaped curve peaking at focus.
Status BrushObject::SetLineSigmaBlend(float focus, float scale) {
    return GdipSetLineSigmaBlend(line(), focus, scale);
}

// Replaces the blend with a triangular one peaking at focus.
Status BrushObject::SetLineLinearBlend(float focus, float scale) {
    return GdipSetLineLinearBlend(line(), focus, scale);
}

Status BrushObject::SetLineWrapMode(int wrapMode) {
    return GdipSetLineWrapMode(line(), Wrap(wrapMode));
}

Status BrushObject::GetLineWrapMode(int& wrapMode) {
    // Seeded with tile, as in the other wrap-mode getters.
    Gdiplus::WrapMode w = kTile;
    Status s = GdipGetLineWrapMode(line(), &w);
    wrapMode = w;
    return s;
}

Status BrushObject::CreateTexture(ImageObject& image, int wrapMode) {
    Gdiplus::GpTexture* out = nullptr;
    // The texture repeats the whole image; CreateTextureRect below takes only part of it.
    Status s = GdipCreateTexture(image.GetHandle(), Wrap(wrapMode), &out);
    SetHandle(out);
    return s;
}

Status BrushObject::CreateTextureRect(ImageObject& image, float x, float y, float width, float height,
                                      int wrapMode) {
    Gdiplus::GpTexture* out = nullptr;
    // x, y, width and height pick the part of the image the texture repeats.
    Status s = GdipCreateTexture2(image.GetHandle(), Wrap(wrapMode), x, y, width, height, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::SetTextureWrapMode(int wrapMode) {
    return GdipSetTextureWrapMode(texture(), Wrap(wrapMode));
}

Status BrushObject::GetTextureWrapMode(int& wrapMode) {
    Gdiplus::WrapMode w = kTile;
    Status s = GdipGetTextureWrapMode(texture(), &w);
    wrapMode = w;
    return s;
}

Status BrushObject::GetTextureImage(ImageObject& target) {
    Gdiplus::GpImage* out = nullptr;
    Status s = GdipGetTextureImage(texture(), &out);
    target.SetHandle(out);
    return s;
}

Status BrushObject::SetTextureTransform(Gdiplus::GpMatrix* matrix) {
    return GdipSetTextureTransform(texture(), matrix);
}

Status BrushObject::GetTextureTransform(Gdiplus::GpMatrix* matrix) {
    // GDI+ writes the transform into the caller's matrix, which must already exist.
    return GdipGetTextureTransform(texture(), matrix);
}

Status BrushObject::ResetTextureTransform() {
    return GdipResetTextureTransform(texture());
}

Status BrushObject::MultiplyTextureTransform(Gdiplus::GpMatrix* matrix, int order) {
    return GdipMultiplyTextureTransform(texture(), matrix, Order(order));
}

Status BrushObject::TranslateTextureTransform(float dx, float dy, int order) {
    // Translate, Scale and Rotate each combine one operation with the transform already there,
    // before or after it by order.
    return GdipTranslateTextureTransform(texture(), dx, dy, Order(order));
}

Status BrushObject::ScaleTextureTransform(float sx, float sy, int order) {
    return GdipScaleTextureTransform(texture(), sx, sy, Order(order));
}

Status BrushObject::RotateTextureTransform(float angle, int order) {
    return GdipRotateTextureTransform(texture(), angle, Order(order));
}

Status BrushObject::SetLineTransform(Gdiplus::GpMatrix* matrix) {
    // The line transform calls mirror the texture ones, on the linear-gradient cast.
    return GdipSetLineTransform(line(), matrix);
}

Status BrushObject::GetLineTransform(Gdiplus::GpMatrix* matrix) {
    return GdipGetLineTransform(line(), matrix);
}

Status BrushObject::ResetLineTransform() {
    return GdipResetLineTransform(line());
}

Status BrushObject::MultiplyLineTransform(Gdiplus::GpMatrix* matrix, int order) {
    return GdipMultiplyLineTransform(line(), matrix, Order(order));
}

Status BrushObject::TranslateLineTransform(float dx, float dy, int order) {
    return GdipTranslateLineTransform(line(), dx, dy, Order(order));
}

Status BrushObject::ScaleLineTransform(float sx, float sy, int order) {
    return GdipScaleLineTransform(line(), sx, sy, Order(order));
}

Status BrushObject::RotateLineTransform(float angle, int order) {
    return GdipRotateLineTransform(line(), angle, Order(order));
}

Status BrushObject::CreatePathGradient(const std::vector<PointF>& points, int count, int wrapMode) {
    // Pack converts every point, though only the first count are read: 5 points with count 3 hands
    // GDI+ 3, and count -1 hands it all 5.
    auto packed = Pack(points);
    Gdiplus::GpPathGradient* out = nullptr;
    Status s = GdipCreatePathGradient(packed.data(), ListCount(count, points.size()), Wrap(wrapMode), &out);
    SetHandle(out);
    return s;
}

// The boundary comes from path rather than from a point list.
Status BrushObject::CreatePathGradientFromPath(Gdiplus::GpPath* path) {
    Gdiplus::GpPathGradient* out = nullptr;
    Status s = GdipCreatePathGradientFromPath(path, &out);
    SetHandle(out);
    return s;
}

Status BrushObject::SetPathGradientCenterColor(Gdiplus::ARGB color) {
    return GdipSetPathGradientCenterColor(pathGradient(), color);
}

Status BrushObject::GetPathGradientCenterColor(Gdiplus::ARGB& color) {
    return GdipGetPathGradientCenterColor(pathGradient(), &color);
}

Status BrushObject::GetPathGradientTransform(Gdiplus::GpMatrix* matrix) {
    return GdipGetPathGradientTransform(pathGradient(), matrix);
}

Status BrushObject::SetPathGradientTransform(Gdiplus::GpMatrix* matrix) {
    return GdipSetPathGradientTransform(pathGradient(), matrix);
}

Status BrushObject::ResetPathGradientTransform() {
    return GdipResetPathGradientTransform(pathGradient());
}

Status BrushObject::MultiplyPathGradientTransform(Gdiplus::GpMatrix* matrix, int order) {
    return GdipMultiplyPathGradientTransform(pathGradient(), matrix, Order(order));
}

Status BrushObject::TranslatePathGradientTransform(float dx, float dy, int order) {
    return GdipTranslatePathGradientTransform(pathGradient(), dx, dy, Order(order));
}

Status BrushObject::ScalePathGradientTransform(float sx, float sy, int order) {
    return GdipScalePathGradientTransform(pathGradient(), sx, sy, Order(order));
}

Status BrushObject::RotatePathGradientTransform(float angle, int order) {
    return GdipRotatePathGradientTransform(pathGradient(), angle, Order(order));
}

Status BrushObject::SetPathGradientPath(Gdiplus::GpPath* gradientPath) {
    return GdipSetPathGradientPath(pathGradient(), gradientPath);
}

Status BrushObject::GetPathGradientPath(Gdiplus::GpPath* gradientPath) {
    // GDI+ writes the boundary into the caller's path.
    return GdipGetPathGradientPath(pathGradient(), gradientPath);
}

Status BrushObject::SetPathGradientCenterPoint(const PointF& point) {
    // GDI+ takes the point by address, so it is converted into a local first.
    Gdiplus::PointF p = ToGdip(point);
    return GdipSetPathGradientCenterPoint(pathGradient(), &p);
}

Status BrushObject::GetPathGradientCenterPoint(PointF& point) {
    // Seeded from point, as GetLineRect seeds its rect.
    Gdiplus::PointF p = ToGdip(point);
    Status s = GdipGetPathGradientCenterPoint(pathGradient(), &p);
    point = FromGdip(p);
    return s;
}

Status BrushObject::GetPathGradientRect(RectF& rect) {
    // Seeded from rect for the same reason.
    Gdiplus::RectF r = ToGdip(rect);
    Status s = GdipGetPathGradientRect(pathGradient(), &r);
    rect = FromGdip(r);
    return s;
}

Status BrushObject::SetPathGradientWrapMode(int wrapMode) {
    return GdipSetPathGradientWrapMode(pathGradient(), Wrap(wrapMode));
}

Status BrushObject::GetPathGradientWrapMode(int& wrapMode) {
    // The int starts as tile, like the other wrap-mode getters, and ends as whatever GDI+ reports.
    Gdiplus::WrapMode w = kTile;
    Status s = GdipGetPathGradientWrapMode(pathGradient(), &w);
    wrapMode = w;
    return s;
}

}  // namespace draw
