// An owned GDI+ brush of any kind: solid, hatch, linear gradient, texture or
// path gradient. Operations for one kind are passed on whatever the brush is;
// GDI+ answers for the kind it holds.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "draw/draw_records.h"

namespace draw {

// Only named here; BrushObject takes images by reference, and brush_object.cpp includes the full
// class.
class ImageObject;

// Wrap modes: 0 tiles, 4 clamps. A setter gives GDI+ no more blend entries than
// its lists hold; a getter grows a shorter list to the count asked.
class BrushObject {
public:
    // Starts empty: brush_ is null until a Create call or SetHandle.
    BrushObject() = default;
    // Whatever brush is held at destruction is deleted.
    ~BrushObject() { Release(); }
    // Copying is deleted because two objects holding one handle would each delete it.
    BrushObject(const BrushObject&) = delete;
    BrushObject& operator=(const BrushObject&) = delete;

    // Deletes the held brush, if any, and leaves the object empty, so a second call deletes
    // nothing.
    void Release();
    // Each Create replaces the held brush, whether or not GDI+ succeeds, and returns GDI+'s
    // status.
    Gdiplus::Status CreateSolidFill(Gdiplus::ARGB color);
    // Lends the handle; the object still owns it and will delete it.
    Gdiplus::GpBrush* GetHandle() const { return brush_; }
    // Takes ownership of brush after deleting the one held; the handle passed must not be the one
    // already held, or it is deleted before being kept.
    void SetHandle(Gdiplus::GpBrush* brush);
    // The copy goes into target, which gives up what it held.
    Gdiplus::Status Clone(BrushObject& target);
    // type receives GDI+'s BrushType as an int: 0 solid, 1 hatch, 2 texture, 3 path gradient, 4
    // linear gradient.
    Gdiplus::Status GetType(int& type);
    Gdiplus::Status SetSolidFillColor(Gdiplus::ARGB color);
    Gdiplus::Status GetSolidFillColor(Gdiplus::ARGB& color);
    // style is a GDI+ HatchStyle passed as an int.
    Gdiplus::Status CreateHatch(int style, Gdiplus::ARGB foreColor, Gdiplus::ARGB backColor);
    Gdiplus::Status GetHatchStyle(int& style);
    Gdiplus::Status GetHatchForegroundColor(Gdiplus::ARGB& color);
    Gdiplus::Status GetHatchBackgroundColor(Gdiplus::ARGB& color);
    // The linear gradients always tile.
    Gdiplus::Status CreateLinear(const PointF& start, const PointF& end, Gdiplus::ARGB startColor,
                                 Gdiplus::ARGB endColor);
    // gradientMode is a GDI+ LinearGradientMode as an int: 0 horizontal, 1 vertical, 2 and 3 the
    // diagonals.
    Gdiplus::Status CreateLinearFromRect(const RectF& rect, Gdiplus::ARGB startColor, Gdiplus::ARGB endColor,
                                         int gradientMode);
    // angle is in degrees clockwise from the x axis; angleScalable lets GDI+ adjust it for the
    // rectangle's shape.
    Gdiplus::Status CreateLinearFromRectWithAngle(const RectF& rect, Gdiplus::ARGB startColor,
                                                  Gdiplus::ARGB endColor, float angle, bool angleScalable);
    Gdiplus::Status SetLineColors(Gdiplus::ARGB startColor, Gdiplus::ARGB endColor);
    Gdiplus::Status GetLineColors(Gdiplus::ARGB& startColor, Gdiplus::ARGB& endColor);
    Gdiplus::Status GetLineRect(RectF& rect);
    Gdiplus::Status SetLineGammaCorrection(bool useGamma);
    Gdiplus::Status GetLineGammaCorrection(bool& useGamma);
    // Gives the count to ask GetLineBlend for, so its lists are grown to fit.
    Gdiplus::Status GetLineBlendCount(int& count);
    Gdiplus::Status SetLineBlend(const std::vector<float>& factors, const std::vector<float>& positions,
                                 int count);
    // count is how many entries GDI+ writes; the lists are grown to it, never shrunk.
    Gdiplus::Status GetLineBlend(std::vector<float>& factors, std::vector<float>& positions, int count);
    Gdiplus::Status GetLinePresetBlendCount(int& count);
    Gdiplus::Status SetLinePresetBlend(const std::vector<Gdiplus::ARGB>& colors,
                                       const std::vector<float>& positions, int count);
    Gdiplus::Status GetLinePresetBlend(std::vector<Gdiplus::ARGB>& colors, std::vector<float>& positions,
                                       int count);
    // focus, from 0 to 1, is where along the gradient the blend peaks, and scale how strongly.
    Gdiplus::Status SetLineSigmaBlend(float focus, float scale);
    Gdiplus::Status SetLineLinearBlend(float focus, float scale);
    Gdiplus::Status SetLineWrapMode(int wrapMode);
    Gdiplus::Status GetLineWrapMode(int& wrapMode);
    // The image is taken by reference, as the brush is built from its handle.
    Gdiplus::Status CreateTexture(ImageObject& image, int wrapMode = 0);
    Gdiplus::Status CreateTextureRect(ImageObject& image, float x, float y, float width, float height,
                                      int wrapMode = 0);
    Gdiplus::Status SetTextureWrapMode(int wrapMode);
    Gdiplus::Status GetTextureWrapMode(int& wrapMode);
    // The texture's image goes into target, which gives up what it held.
    Gdiplus::Status GetTextureImage(ImageObject& target);
    // Matrices are GDI+ handles the caller creates and deletes.
    Gdiplus::Status SetTextureTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status GetTextureTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status ResetTextureTransform();
    // order 0 prepends the operation to the existing transform and 1 appends it.
    Gdiplus::Status MultiplyTextureTransform(Gdiplus::GpMatrix* matrix, int order = 0);
    Gdiplus::Status TranslateTextureTransform(float dx, float dy, int order = 0);
    Gdiplus::Status ScaleTextureTransform(float sx, float sy, int order = 0);
    Gdiplus::Status RotateTextureTransform(float angle, int order = 0);
    // These line transforms act on a linear gradient, as the texture ones act on a texture.
    Gdiplus::Status SetLineTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status GetLineTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status ResetLineTransform();
    Gdiplus::Status MultiplyLineTransform(Gdiplus::GpMatrix* matrix, int order = 0);
    Gdiplus::Status TranslateLineTransform(float dx, float dy, int order = 0);
    Gdiplus::Status ScaleLineTransform(float sx, float sy, int order = 0);
    Gdiplus::Status RotateLineTransform(float angle, int order = 0);
    // Clamps unless told otherwise.
    Gdiplus::Status CreatePathGradient(const std::vector<PointF>& points, int count, int wrapMode = 4);
    // Takes its boundary from path instead of a point list; the wrap mode is left to GDI+.
    Gdiplus::Status CreatePathGradientFromPath(Gdiplus::GpPath* path);
    Gdiplus::Status SetPathGradientCenterColor(Gdiplus::ARGB color);
    Gdiplus::Status GetPathGradientCenterColor(Gdiplus::ARGB& color);
    Gdiplus::Status GetPathGradientTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status SetPathGradientTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status ResetPathGradientTransform();
    Gdiplus::Status MultiplyPathGradientTransform(Gdiplus::GpMatrix* matrix, int order = 0);
    Gdiplus::Status TranslatePathGradientTransform(float dx, float dy, int order = 0);
    Gdiplus::Status ScalePathGradientTransform(float sx, float sy, int order = 0);
    Gdiplus::Status RotatePathGradientTransform(float angle, int order = 0);
    Gdiplus::Status SetPathGradientPath(Gdiplus::GpPath* path);
    Gdiplus::Status GetPathGradientPath(Gdiplus::GpPath* path);
    Gdiplus::Status SetPathGradientCenterPoint(const PointF& point);
    Gdiplus::Status GetPathGradientCenterPoint(PointF& point);
    Gdiplus::Status GetPathGradientRect(RectF& rect);
    Gdiplus::Status SetPathGradientWrapMode(int wrapMode);
    Gdiplus::Status GetPathGradientWrapMode(int& wrapMode);

private:
    // Casts only; none checks the held brush's kind, which is left to GDI+.
    Gdiplus::GpSolidFill* solid() const { return static_cast<Gdiplus::GpSolidFill*>(brush_); }
    Gdiplus::GpHatch* hatch() const { return static_cast<Gdiplus::GpHatch*>(brush_); }
    Gdiplus::GpLineGradient* line() const { return static_cast<Gdiplus::GpLineGradient*>(brush_); }
    Gdiplus::GpTexture* texture() const { return static_cast<Gdiplus::GpTexture*>(brush_); }
    Gdiplus::GpPathGradient* pathGradient() const { return static_cast<Gdiplus::GpPathGradient*>(brush_); }

    // Owned; null when empty.
    Gdiplus::GpBrush* brush_ = nullptr;
};

}  // namespace draw
