// An owned GDI+ drawing surface, made on an image (the off-screen row bitmap) or
// on a window. A surface made on an image must be released before the image.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "draw/draw_records.h"

namespace draw {

class BrushObject;
class FontObject;
class ImageObject;
class PenObject;
class StringFormatObject;

// Lists of points or rectangles take a count; a negative one means the whole list.
class GraphicsObject {
public:
    // Starts empty; one of the Create calls or SetHandle must supply a surface before drawing.
    GraphicsObject() = default;
    // Deletes the owned surface. A surface made on an image must be destroyed before that image.
    ~GraphicsObject() { Release(); }
    // Copying is deleted so that exactly one object deletes each GDI+ handle.
    GraphicsObject(const GraphicsObject&) = delete;
    GraphicsObject& operator=(const GraphicsObject&) = delete;

    // Deletes the surface and leaves the object empty; calling it again does nothing.
    void Release();
    // Adopts an existing handle and deletes the one held before.
    void SetHandle(Gdiplus::GpGraphics* graphics);
    // Draws into the image's pixels; on failure the object is left empty.
    Gdiplus::Status CreateFromImage(ImageObject& image);
    // Draws into the window's client area.
    Gdiplus::Status CreateFromHWND(HWND window);
    // Lends the handle without giving up ownership; callers must not delete it.
    Gdiplus::GpGraphics* GetHandle() const { return graphics_; }
    // Segments default to one fewer than the points drawn.
    Gdiplus::Status DrawCurve(PenObject& pen, const std::vector<PointF>& points, int count = -1,
                              int offset = 0, int segments = -1, float tension = 0.5f);
    // Joins consecutive points with straight segments; it needs at least two points.
    Gdiplus::Status DrawLines(PenObject& pen, const std::vector<PointF>& points, int count = -1);
    Gdiplus::Status DrawLine(PenObject& pen, float x1, float y1, float x2, float y2);
    // mode is a Gdiplus::SmoothingMode value passed as an int.
    Gdiplus::Status SetSmoothingMode(int mode);
    Gdiplus::Status GetSmoothingMode(int& mode);  // -1 when GDI+ fails
    // hint is a Gdiplus::TextRenderingHint value passed as an int.
    Gdiplus::Status SetTextRenderingHint(int hint);
    // How images drawn at another size are resampled (Gdiplus::InterpolationMode).
    Gdiplus::Status SetInterpolationMode(int mode);
    Gdiplus::Status GetTextRenderingHint(int& hint);
    // Starts the text at x, y with GDI+'s default format; it neither wraps nor clips.
    Gdiplus::Status DrawString(const std::wstring& text, float x, float y, FontObject& font,
                               BrushObject& brush);
    // The space the text takes when laid out in the rectangle by the format.
    Gdiplus::Status MeasureString(const std::wstring& text, const RectF& layout, FontObject& font,
                                  StringFormatObject& format, RectF& bounds);
    // Must be paired with ReleaseDC before any further GDI+ call on this surface.
    Gdiplus::Status GetDC(HDC& dc);
    Gdiplus::Status ReleaseDC(HDC dc);
    Gdiplus::Status FillRectangle(BrushObject& brush, float x, float y, float width, float height);
    // color is a packed ARGB value, with alpha in the top byte.
    Gdiplus::Status Clear(Gdiplus::ARGB color);
    Gdiplus::Status DrawClosedCurve(PenObject& pen, const std::vector<PointF>& points, int count = -1,
                                    float tension = 0.5f);
    Gdiplus::Status DrawArc(PenObject& pen, float x, float y, float width, float height, float startAngle,
                            float sweepAngle);
    Gdiplus::Status DrawBezier(PenObject& pen, float x1, float y1, float x2, float y2, float x3, float y3,
                               float x4, float y4);
    Gdiplus::Status DrawBeziers(PenObject& pen, const std::vector<PointF>& points, int count = -1);
    Gdiplus::Status DrawRectangle(PenObject& pen, float x, float y, float width, float height);
    Gdiplus::Status DrawRectangles(PenObject& pen, const std::vector<RectF>& rects, int count = -1);
    Gdiplus::Status DrawEllipse(PenObject& pen, float x, float y, float width, float height);
    Gdiplus::Status DrawPie(PenObject& pen, float x, float y, float width, float height, float startAngle,
                            float sweepAngle);
    Gdiplus::Status DrawPolygon(PenObject& pen, const std::vector<PointF>& points, int count = -1);
    Gdiplus::Status FillRectangles(BrushObject& brush, const std::vector<RectF>& rects, int count = -1);
    // fillMode 0 is the alternate rule.
    Gdiplus::Status FillPolygon(BrushObject& brush, const std::vector<PointF>& points, int count = -1,
                                int fillMode = 0);
    Gdiplus::Status FillEllipse(BrushObject& brush, float x, float y, float width, float height);
    Gdiplus::Status FillPie(BrushObject& brush, float x, float y, float width, float height, float startAngle,
                            float sweepAngle);
    Gdiplus::Status FillClosedCurve(BrushObject& brush, const std::vector<PointF>& points, int count = -1,
                                    float tension = 0.5f, int fillMode = 0);
    Gdiplus::Status DrawPath(PenObject& pen, Gdiplus::GpPath* path);
    Gdiplus::Status FillPath(BrushObject& brush, Gdiplus::GpPath* path);
    Gdiplus::Status FillRegion(BrushObject& brush, Gdiplus::GpRegion* region);
    Gdiplus::Status DrawImage(ImageObject& image, float x, float y);
    Gdiplus::Status DrawImageRect(ImageObject& image, float x, float y, float width, float height);
    // The upper-left, upper-right and lower-left corners of the destination.
    Gdiplus::Status DrawImagePoints(ImageObject& image, float x1, float y1, float x2, float y2, float x3,
                                    float y3);
    // srcUnit is a Gdiplus::Unit value for the source rectangle.
    Gdiplus::Status DrawImagePointRect(ImageObject& image, float x, float y, float srcX, float srcY,
                                       float srcWidth, float srcHeight, int srcUnit);
    // combineMode 0 replaces the clip; other values intersect, union, xor, exclude or complement
    // it.
    Gdiplus::Status SetClipGraphics(GraphicsObject& source, int combineMode = 0);
    Gdiplus::Status SetClipRect(float x, float y, float width, float height, int combineMode = 0);
    Gdiplus::Status SetClipPath(Gdiplus::GpPath* path, int combineMode = 0);
    Gdiplus::Status SetClipRegion(Gdiplus::GpRegion* region, int combineMode = 0);
    Gdiplus::Status SetClipHrgn(HRGN region, int combineMode = 0);
    Gdiplus::Status ResetClip();
    Gdiplus::Status TranslateClip(float dx, float dy);
    Gdiplus::Status GetClip(Gdiplus::GpRegion* region);
    // Receives the bounding box of the clip.
    Gdiplus::Status GetClipBounds(RectF& bounds);
    Gdiplus::Status IsClipEmpty(bool& empty);  // false when GDI+ fails, as the three below
    Gdiplus::Status GetVisibleClipBounds(RectF& bounds);
    Gdiplus::Status IsVisibleClipEmpty(bool& empty);
    Gdiplus::Status IsVisiblePoint(float x, float y, bool& visible);
    Gdiplus::Status IsVisibleRect(float x, float y, float width, float height, bool& visible);
    Gdiplus::Status SetWorldTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status GetWorldTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status ResetWorldTransform();
    // order 0 prepends the new transform to the current one.
    Gdiplus::Status TranslateWorldTransform(float dx, float dy, int order = 0);
    Gdiplus::Status ScaleWorldTransform(float sx, float sy, int order = 0);
    Gdiplus::Status RotateWorldTransform(float angle, int order = 0);
    Gdiplus::Status MultiplyWorldTransform(Gdiplus::GpMatrix* matrix, int order = 0);
    Gdiplus::Status GetDpiX(float& dpi);
    Gdiplus::Status GetDpiY(float& dpi);

private:
    // The owned surface, or null while empty. Every forwarding method passes it to GDI+ without
    // checking it.
    Gdiplus::GpGraphics* graphics_ = nullptr;
};

}  // namespace draw
