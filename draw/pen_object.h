// An owned GDI+ pen: row frames and separator lines.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <vector>

namespace draw {

class BrushObject;

// Pens are made in world units. A setter gives GDI+ no more dash or compound
// entries than its list holds; a getter grows a shorter list to the count asked.
class PenObject {
public:
    PenObject() = default;
    ~PenObject() { Release(); }
    PenObject(const PenObject&) = delete;
    PenObject& operator=(const PenObject&) = delete;

    void Release();
    Gdiplus::Status Create(Gdiplus::ARGB color, float width);
    Gdiplus::Status CreateFromBrush(BrushObject& brush, float width);
    // The copy goes into target, which gives up what it held.
    Gdiplus::Status Clone(PenObject& target);
    Gdiplus::GpPen* GetHandle() const { return pen_; }
    void SetHandle(Gdiplus::GpPen* pen);
    Gdiplus::Status SetWidth(float width);
    Gdiplus::Status GetWidth(float& width);
    Gdiplus::Status SetLineCap(int startCap, int endCap, int dashCap);
    Gdiplus::Status SetStartCap(int cap);
    Gdiplus::Status SetEndCap(int cap);
    Gdiplus::Status SetDashCap(int cap);
    Gdiplus::Status GetStartCap(int& cap);
    Gdiplus::Status GetEndCap(int& cap);
    Gdiplus::Status GetDashCap(int& cap);
    Gdiplus::Status SetLineJoin(int join);
    Gdiplus::Status GetLineJoin(int& join);
    Gdiplus::Status SetMiterLimit(float limit);
    Gdiplus::Status GetMiterLimit(float& limit);
    Gdiplus::Status SetMode(int alignment);
    Gdiplus::Status GetMode(int& alignment);
    Gdiplus::Status GetFillType(int& type);
    Gdiplus::Status SetColor(Gdiplus::ARGB color);
    Gdiplus::Status GetColor(Gdiplus::ARGB& color);
    Gdiplus::Status SetBrushFill(BrushObject& brush);
    // The pen's brush goes into target, which gives up what it held.
    Gdiplus::Status GetBrushFill(BrushObject& target);
    Gdiplus::Status SetDashStyle(int style);
    Gdiplus::Status GetDashStyle(int& style);
    Gdiplus::Status SetDashOffset(float offset);
    Gdiplus::Status GetDashOffset(float& offset);
    Gdiplus::Status SetDashArray(const std::vector<float>& dashes, int count);
    Gdiplus::Status GetDashArray(std::vector<float>& dashes, int count);
    Gdiplus::Status GetDashCount(int& count);
    Gdiplus::Status SetCompoundArray(const std::vector<float>& stripes, int count);
    Gdiplus::Status GetCompoundArray(std::vector<float>& stripes, int count);
    Gdiplus::Status GetCompoundCount(int& count);
    Gdiplus::Status SetUnit(int unit);
    Gdiplus::Status GetUnit(int& unit);
    Gdiplus::Status SetTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status GetTransform(Gdiplus::GpMatrix* matrix);
    Gdiplus::Status ResetTransform();
    Gdiplus::Status MultiplyTransform(Gdiplus::GpMatrix* matrix, int order = 0);
    Gdiplus::Status TranslateTransform(float dx, float dy, int order = 0);
    Gdiplus::Status ScaleTransform(float sx, float sy, int order = 0);
    Gdiplus::Status RotateTransform(float angle, int order = 0);

private:
    Gdiplus::GpPen* pen_ = nullptr;
};

}  // namespace draw
