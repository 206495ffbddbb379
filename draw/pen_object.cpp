/*
 * Owns one GDI+ pen handle and forwards each setting to the flat GDI+ API, returning its status
 * unchanged. Enumerated settings cross the interface as plain ints, cast to the GDI+ enum going in
 * and read back as numbers through GetNumber. Creation, cloning and reading the brush fill all
 * store their result through SetHandle, which deletes what the receiving object held first. A
 * failed call therefore leaves that object empty. Calls on an empty object hand GDI+ a null pen,
 * which the tests show it refuses with InvalidParameter.
 */
#include "draw/pen_object.h"

#include "draw/brush_object.h"
#include "draw/draw_records.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

// No range check: the int reaches GDI+ as whatever LineCap value it casts to.
static Gdiplus::LineCap Cap(int cap) {
    return static_cast<Gdiplus::LineCap>(cap);
}
static Gdiplus::DashCap Dash(int cap) {
    return static_cast<Gdiplus::DashCap>(cap);
}
static Gdiplus::MatrixOrder Order(int order) {
    return static_cast<Gdiplus::MatrixOrder>(order);
}

// Only grows: a count of 0 or less, or one the list already covers, leaves it as it is; an empty
// list asked for 4 becomes four zeros for GDI+ to fill.
static void Hold(std::vector<float>& list, int count) {
    if (count > 0 && list.size() < (size_t)count) list.resize(count);
}

// Reads one enumerated setting of the pen as its number.
template <typename Enum>
static Status GetNumber(Status(WINGDIPAPI* get)(Gdiplus::GpPen*, Enum*), Gdiplus::GpPen* pen, int& value) {
    // Starting at 0 gives value a defined result even when the call fails, since it is written
    // either way.
    Enum e = static_cast<Enum>(0);
    Status s = get(pen, &e);
    value = e;
    return s;
}

void PenObject::Release() {
    if (pen_) GdipDeletePen(pen_);
    pen_ = nullptr;
}

Status PenObject::Create(Gdiplus::ARGB color, float width) {
    Gdiplus::GpPen* out = nullptr;
    // World units make the width follow the surface's transform; the tests read unit 0 back.
    Status s = GdipCreatePen1(color, width, Gdiplus::UnitWorld, &out);
    SetHandle(out);
    return s;
}

Status PenObject::CreateFromBrush(BrushObject& brush, float width) {
    Gdiplus::GpPen* out = nullptr;
    Status s = GdipCreatePen2(brush.GetHandle(), width, Gdiplus::UnitWorld, &out);
    SetHandle(out);
    return s;
}

Status PenObject::Clone(PenObject& target) {
    Gdiplus::GpPen* out = nullptr;
    Status s = GdipClonePen(pen_, &out);
    target.SetHandle(out);
    return s;
}

// Ownership of the incoming handle passes to this object; the old pen is deleted first, and a null
// handle simply empties it.
void PenObject::SetHandle(Gdiplus::GpPen* pen) {
    Release();
    pen_ = pen;
}

Status PenObject::SetWidth(float width) {
    return GdipSetPenWidth(pen_, width);
}

Status PenObject::GetWidth(float& width) {
    return GdipGetPenWidth(pen_, &width);
}

Status PenObject::SetLineCap(int startCap, int endCap, int dashCap) {
    // This entry point sets all three caps in one call, the dash cap through its own DashCap type.
    return GdipSetPenLineCap197819(pen_, Cap(startCap), Cap(endCap), Dash(dashCap));
}

Status PenObject::SetStartCap(int cap) {
    return GdipSetPenStartCap(pen_, Cap(cap));
}

Status PenObject::SetEndCap(int cap) {
    return GdipSetPenEndCap(pen_, Cap(cap));
}

Status PenObject::SetDashCap(int cap) {
    return GdipSetPenDashCap197819(pen_, Dash(cap));
}

Status PenObject::GetStartCap(int& cap) {
    return GetNumber(GdipGetPenStartCap, pen_, cap);
}

Status PenObject::GetEndCap(int& cap) {
    return GetNumber(GdipGetPenEndCap, pen_, cap);
}

Status PenObject::GetDashCap(int& cap) {
    return GetNumber(GdipGetPenDashCap197819, pen_, cap);
}

Status PenObject::SetLineJoin(int join) {
    return GdipSetPenLineJoin(pen_, static_cast<Gdiplus::LineJoin>(join));
}

Status PenObject::GetLineJoin(int& join) {
    return GetNumber(GdipGetPenLineJoin, pen_, join);
}

Status PenObject::SetMiterLimit(float limit) {
    return GdipSetPenMiterLimit(pen_, limit);
}

Status PenObject::GetMiterLimit(float& limit) {
    return GdipGetPenMiterLimit(pen_, &limit);
}

Status PenObject::SetMode(int alignment) {
    return GdipSetPenMode(pen_, static_cast<Gdiplus::PenAlignment>(alignment));
}

Status PenObject::GetMode(int& alignment) {
    return GetNumber(GdipGetPenMode, pen_, alignment);
}

Status PenObject::GetFillType(int& type) {
    return GetNumber(GdipGetPenFillType, pen_, type);
}

Status PenObject::SetColor(Gdiplus::ARGB color) {
    return GdipSetPenColor(pen_, color);
}

Status PenObject::GetColor(Gdiplus::ARGB& color) {
    return GdipGetPenColor(pen_, &color);
}

Status PenObject::SetBrushFill(BrushObject& brush) {
    return GdipSetPenBrushFill(pen_, brush.GetHandle());
}

Status PenObject::GetBrushFill(BrushObject& target) {
    Gdiplus::GpBrush* out = nullptr;
    // A pen made from a colour gives back a solid brush of that colour, as the tests check; target
    // takes ownership of it.
    Status s = GdipGetPenBrushFill(pen_, &out);
    target.SetHandle(out);
    return s;
}

Status PenObject::SetDashStyle(int style) {
    return GdipSetPenDashStyle(pen_, static_cast<Gdiplus::DashStyle>(style));
}

Status PenObject::GetDashStyle(int& style) {
    return GetNumber(GdipGetPenDashStyle, pen_, style);
}

Status PenObject::SetDashOffset(float offset) {
    return GdipSetPenDashOffset(pen_, offset);
}

Status PenObject::GetDashOffset(float& offset) {
    return GdipGetPenDashOffset(pen_, &offset);
}

Status PenObject::SetDashArray(const std::vector<float>& dashes, int count) {
    // The count is clipped to the list, so the tests' count 6 on a two-entry list sets two dashes.
    return GdipSetPenDashArray(pen_, dashes.data(), ListCount(count, dashes.size()));
}

Status PenObject::GetDashArray(std::vector<float>& dashes, int count) {
    Hold(dashes, count);
    // The unclipped count goes to GDI+, so Hold must first make the list at least that long; a
    // longer list keeps its extra entries.
    return GdipGetPenDashArray(pen_, dashes.data(), count);
}

Status PenObject::GetDashCount(int& count) {
    return GdipGetPenDashCount(pen_, &count);
}

Status PenObject::SetCompoundArray(const std::vector<float>& stripes, int count) {
    return GdipSetPenCompoundArray(pen_, stripes.data(), ListCount(count, stripes.size()));
}

Status PenObject::GetCompoundArray(std::vector<float>& stripes, int count) {
    Hold(stripes, count);
    return GdipGetPenCompoundArray(pen_, stripes.data(), count);
}

Status PenObject::GetCompoundCount(int& count) {
    return GdipGetPenCompoundCount(pen_, &count);
}

Status PenObject::SetUnit(int unit) {
    return GdipSetPenUnit(pen_, static_cast<Gdiplus::Unit>(unit));
}

Status PenObject::GetUnit(int& unit) {
    return GetNumber(GdipGetPenUnit, pen_, unit);
}

Status PenObject::SetTransform(Gdiplus::GpMatrix* matrix) {
    return GdipSetPenTransform(pen_, matrix);
}

Status PenObject::GetTransform(Gdiplus::GpMatrix* matrix) {
    return GdipGetPenTransform(pen_, matrix);
}

Status PenObject::ResetTransform() {
    return GdipResetPenTransform(pen_);
}

// Order 0, the default, is GDI+ MatrixOrderPrepend; the other transform calls share this
// numbering.
Status PenObject::MultiplyTransform(Gdiplus::GpMatrix* matrix, int order) {
    return GdipMultiplyPenTransform(pen_, matrix, Order(order));
}

Status PenObject::TranslateTransform(float dx, float dy, int order) {
    return GdipTranslatePenTransform(pen_, dx, dy, Order(order));
}

Status PenObject::ScaleTransform(float sx, float sy, int order) {
    return GdipScalePenTransform(pen_, sx, sy, Order(order));
}

Status PenObject::RotateTransform(float angle, int order) {
    return GdipRotatePenTransform(pen_, angle, Order(order));
}

}  // namespace draw
