// Plain records of the drawing library: points and rectangles in floats, and the
// descriptions of the image encoders GDI+ offers.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace draw {

struct PointF {
    float x = 0;
    float y = 0;
};

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// One image encoder. The signature bytes are copied, so the record outlives
// the buffer GDI+ described it in.
struct EncoderInfo {
    GUID classId = {};
    GUID formatId = {};
    std::wstring codecName;
    std::wstring dllName;
    std::wstring formatDescription;
    std::wstring filenameExtension;
    std::wstring mimeType;
    DWORD flags = 0;
    DWORD version = 0;
    DWORD signatureCount = 0;
    DWORD signatureSize = 0;
    std::vector<BYTE> signaturePattern;
    std::vector<BYTE> signatureMask;
};

// One parameter an encoder accepts; its values are copied for the same reason.
struct EncoderParameterInfo {
    GUID id = {};
    ULONG numberOfValues = 0;
    ULONG valueType = 0;
    std::vector<BYTE> values;
};

inline Gdiplus::PointF ToGdip(const PointF& p) {
    return Gdiplus::PointF(p.x, p.y);
}
inline PointF FromGdip(const Gdiplus::PointF& p) {
    return {p.X, p.Y};
}
inline Gdiplus::RectF ToGdip(const RectF& r) {
    return Gdiplus::RectF(r.x, r.y, r.width, r.height);
}
inline RectF FromGdip(const Gdiplus::RectF& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

// The count GDI+ is given for a list: all of it when no count (a negative one) is
// asked for, and never more than the list holds.
inline int ListCount(int count, size_t size) {
    return (count < 0 || (size_t)count > size) ? (int)size : count;
}

// Records packed into the contiguous array GDI+ reads.
template <typename Record>
auto Pack(const std::vector<Record>& list) {
    std::vector<decltype(ToGdip(Record()))> packed;
    packed.reserve(list.size());
    for (const auto& r : list) packed.push_back(ToGdip(r));
    return packed;
}

}  // namespace draw
