/*
 * Implements ImageObject over the flat GDI+ image and bitmap API, around one owned GpImage handle
 * that each load or create call replaces through SetHandle. Images decoded from memory keep
 * reading from the stream_ member, so LoadFromBytes frees the old image before refilling it.
 * Saving turns an encoder identifier in text form into a CLSID. Queries that return variable-size
 * GDI+ blocks ask for the size first, fill a UINT-aligned buffer, and copy what they need into
 * owned records, so no result points into the buffer once it is freed. Bitmap-only calls view the
 * same handle through bitmap().
 */
#include "draw/image_object.h"

#include "draw/graphics_object.h"
#include "draw/text_convert.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

// The image property that GetFrameDelays reads the per-frame delays from.
static const PROPID kFrameDelayProperty = 0x5100;

// The encoder's class identifier from its registry form; a text that does not
// parse leaves it zero and GDI+ then finds no encoder.
static CLSID ParseClsid(const std::wstring& text) {
    // Zero-initialised, so a failed parse leaves the zero value the comment above relies on.
    CLSID clsid = {};
    CLSIDFromString(text.c_str(), &clsid);
    return clsid;
}

// Bytes taken by count values of an encoder parameter type.
static size_t ParameterValueBytes(ULONG type, ULONG count) {
    // For example, 3 Rational values take 24 bytes, and 2 RationalRange values take 32. An unknown
    // type yields 0, so no value bytes are copied for it.
    switch (type) {
        case Gdiplus::EncoderParameterValueTypeByte:
        case Gdiplus::EncoderParameterValueTypeASCII:
        case Gdiplus::EncoderParameterValueTypeUndefined:
            return count;
        case Gdiplus::EncoderParameterValueTypeShort:
            return count * 2;
        case Gdiplus::EncoderParameterValueTypeLong:
            return count * 4;
        case Gdiplus::EncoderParameterValueTypeRational:
        case Gdiplus::EncoderParameterValueTypeLongRange:
            return count * 8;
        case Gdiplus::EncoderParameterValueTypeRationalRange:
            return count * 16;
        default:
            return 0;
    }
}

// A null source gives an empty vector whatever n is; otherwise exactly n bytes are copied.
static std::vector<BYTE> CopyBytes(const void* p, size_t n) {
    if (!p) return {};
    const BYTE* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

// Disposes the image and leaves the object empty; calling it again does nothing.
void ImageObject::Release() {
    if (image_) GdipDisposeImage(image_);
    image_ = nullptr;
}

// Adopts image, disposing whatever was held before.
void ImageObject::SetHandle(Gdiplus::GpImage* image) {
    Release();
    image_ = image;
}

// out starts null, so a load that writes nothing leaves the object empty.
Status ImageObject::LoadFromFile(const std::wstring& fileName) {
    Gdiplus::GpImage* out = nullptr;
    Status s = GdipLoadImageFromFile(fileName.c_str(), &out);
    SetHandle(out);
    return s;
}

// The image is decoded from stream_, the member that holds the data, so the bytes live exactly as
// long as this object or the next load.
Status ImageObject::LoadFromBytes(std::string_view data) {
    Release();  // no image may still read from the block about to be freed
    Gdiplus::GpImage* out = nullptr;
    Status s = GdipLoadImageFromStream(stream_.Create(data), &out);
    SetHandle(out);
    return s;
}

// The encoded bytes go to a local stream and are copied into data afterwards. data is overwritten
// even when the save fails.
Status ImageObject::SaveToBytes(std::string& data, const std::wstring& encoderClsid,
                                const Gdiplus::EncoderParameters* params) {
    MemoryBlockStream written;
    IStream* stream = written.Create();
    CLSID clsid = ParseClsid(encoderClsid);
    Status s = GdipSaveImageToStream(image_, stream, &clsid, params);
    data = written.GetBytes();
    return s;
}

// Reports ImageTypeUnknown if GDI+ writes nothing.
Status ImageObject::GetType(int& type) {
    Gdiplus::ImageType t = Gdiplus::ImageTypeUnknown;
    Status s = GdipGetImageType(image_, &t);
    type = t;
    return s;
}

Status ImageObject::CreateFromFile(const std::wstring& fileName) {
    Gdiplus::GpBitmap* out = nullptr;
    Status s = GdipCreateBitmapFromFile(fileName.c_str(), &out);
    SetHandle(out);
    return s;
}

Status ImageObject::GetWidth(UINT& width) {
    return GdipGetImageWidth(image_, &width);
}

Status ImageObject::GetHeight(UINT& height) {
    return GdipGetImageHeight(image_, &height);
}

// The new bitmap takes its resolution from the surface; its pixels start empty.
Status ImageObject::CreateFromGraphics(int width, int height, GraphicsObject& graphics) {
    Gdiplus::GpBitmap* out = nullptr;
    Status s = GdipCreateBitmapFromGraphics(width, height, graphics.GetHandle(), &out);
    SetHandle(out);
    return s;
}

Status ImageObject::CreateFromScan0(int width, int height, int stride, int pixelFormat, BYTE* pixels) {
    Gdiplus::GpBitmap* out = nullptr;
    Status s = GdipCreateBitmapFromScan0(width, height, stride, pixelFormat, pixels, &out);
    SetHandle(out);
    return s;
}

Status ImageObject::CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette) {
    Gdiplus::GpBitmap* out = nullptr;
    Status s = GdipCreateBitmapFromHBITMAP(bitmap, palette, &out);
    SetHandle(out);
    return s;
}

Status ImageObject::CreateFromHICON(HICON icon) {
    Gdiplus::GpBitmap* out = nullptr;
    Status s = GdipCreateBitmapFromHICON(icon, &out);
    SetHandle(out);
    return s;
}

// These bitmap calls treat the held image as a GpBitmap through bitmap(); they suit images made by
// the bitmap create calls.
Status ImageObject::CreateHBITMAP(HBITMAP& bitmap, Gdiplus::ARGB background) {
    return GdipCreateHBITMAPFromBitmap(this->bitmap(), &bitmap, background);
}

Status ImageObject::CreateHICON(HICON& icon) {
    return GdipCreateHICONFromBitmap(bitmap(), &icon);
}

Status ImageObject::SetPixel(int x, int y, Gdiplus::ARGB color) {
    return GdipBitmapSetPixel(bitmap(), x, y, color);
}

Status ImageObject::GetPixel(int x, int y, Gdiplus::ARGB& color) {
    return GdipBitmapGetPixel(bitmap(), x, y, &color);
}

Status ImageObject::SetResolution(float dpiX, float dpiY) {
    return GdipBitmapSetResolution(bitmap(), dpiX, dpiY);
}

Status ImageObject::GetRawFormat(GUID& format) {
    return GdipGetImageRawFormat(image_, &format);
}

Status ImageObject::SaveToFile(const std::wstring& fileName, const std::wstring& encoderClsid,
                               const Gdiplus::EncoderParameters* params) {
    CLSID clsid = ParseClsid(encoderClsid);
    return GdipSaveImageToFile(image_, fileName.c_str(), &clsid, params);
}

// The first call only reports how many bytes the list needs. If it fails, list is left as it was.
Status ImageObject::GetEncoderParameterList(const GUID& encoderClsid,
                                            std::vector<EncoderParameterInfo>& list) {
    UINT size = 0;
    Status s = GdipGetEncoderParameterListSize(image_, &encoderClsid, &size);
    if (s != Gdiplus::Ok) return s;
    // UINT storage keeps the block aligned for the structures GDI+ writes.
    std::vector<UINT> buffer(size / sizeof(UINT) + 1);
    auto* params = reinterpret_cast<Gdiplus::EncoderParameters*>(buffer.data());
    s = GdipGetEncoderParameterList(image_, &encoderClsid, size, params);
    // Cleared only after the second query, so a failure there returns an empty list.
    list.clear();
    if (s != Gdiplus::Ok) return s;
    // Each value block is copied out, sized by type and count, because buffer is freed when the
    // method returns.
    for (UINT i = 0; i < params->Count; ++i) {
        const Gdiplus::EncoderParameter& p = params->Parameter[i];
        list.push_back({p.Guid, p.NumberOfValues, p.Type,
                        CopyBytes(p.Value, ParameterValueBytes(p.Type, p.NumberOfValues))});
    }
    return s;
}

Status ImageObject::GetDimension(float& width, float& height) {
    return GdipGetImageDimension(image_, &width, &height);
}

// GDI+ reports the rectangle in the unit it returns alongside it, passed back as an int.
Status ImageObject::GetBounds(RectF& bounds, int& unit) {
    Gdiplus::RectF r = ToGdip(bounds);
    Gdiplus::Unit u = Gdiplus::UnitWorld;
    Status s = GdipGetImageBounds(image_, &r, &u);
    bounds = FromGdip(r);
    unit = u;
    return s;
}

Status ImageObject::GetHorizontalResolution(float& dpi) {
    return GdipGetImageHorizontalResolution(image_, &dpi);
}

Status ImageObject::GetVerticalResolution(float& dpi) {
    return GdipGetImageVerticalResolution(image_, &dpi);
}

// Zeroed first, so a failed call reports no flags.
Status ImageObject::GetFlags(UINT& flags) {
    flags = 0;
    return GdipGetImageFlags(image_, &flags);
}

Status ImageObject::GetPixelFormat(int& pixelFormat) {
    Gdiplus::PixelFormat f = 0;
    Status s = GdipGetImagePixelFormat(image_, &f);
    pixelFormat = f;
    return s;
}

// Static: the encoder list belongs to GDI+, not to any image. The size call gives both the codec
// count and the total bytes of the block.
Status ImageObject::GetEncoders(std::vector<EncoderInfo>& list) {
    UINT count = 0, size = 0;
    Status s = GdipGetImageEncodersSize(&count, &size);
    if (s != Gdiplus::Ok) return s;
    std::vector<UINT> buffer(size / sizeof(UINT) + 1);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    s = GdipGetImageEncoders(count, size, codecs);
    list.clear();
    if (s != Gdiplus::Ok) return s;
    for (UINT i = 0; i < count; ++i) {
        const Gdiplus::ImageCodecInfo& c = codecs[i];
        // The pattern and the mask each hold SigCount signatures of SigSize bytes. For example, 2
        // signatures of 8 bytes copy 16 bytes each.
        size_t sigBytes = (size_t)c.SigCount * c.SigSize;
        list.push_back({c.Clsid, c.FormatID, WideToOemText(c.CodecName), WideToOemText(c.DllName),
                        WideToOemText(c.FormatDescription), WideToOemText(c.FilenameExtension),
                        WideToOemText(c.MimeType), c.Flags, c.Version, c.SigCount, c.SigSize,
                        CopyBytes(c.SigPattern, sigBytes), CopyBytes(c.SigMask, sigBytes)});
    }
    return s;
}

// Adds a frame or page to a multi-frame file whose save was started earlier with SaveToFile.
Status ImageObject::SaveAdd(const Gdiplus::EncoderParameters* params) {
    return GdipSaveAdd(image_, params);
}

Status ImageObject::SaveAddImage(ImageObject& image, const Gdiplus::EncoderParameters* params) {
    return GdipSaveAddImage(image_, image.GetHandle(), params);
}

// delays is cleared up front, so any failure returns an empty list.
Status ImageObject::GetFrameDelays(std::vector<UINT>& delays) {
    delays.clear();
    UINT size = 0;
    Status s = GdipGetPropertyItemSize(image_, kFrameDelayProperty, &size);
    if (s != Gdiplus::Ok) return s;
    std::vector<UINT> buffer(size / sizeof(UINT) + 1);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    s = GdipGetPropertyItem(image_, kFrameDelayProperty, size, item);
    if (s != Gdiplus::Ok) return s;
    UINT frames = 0;
    // The status is not checked; if no frame count is obtained, frames stays 0 and no delays are
    // returned.
    GetFrameCount(frames);
    // One delay per frame, and never more than the property holds.
    const UINT* values = static_cast<const UINT*>(item->value);
    // For example, with 3 frames and a 16-byte property holding 4 values, only the first 3 are
    // taken; with an 8-byte property, only 2.
    for (UINT i = 0; i < frames && i < item->length / sizeof(UINT); ++i) delays.push_back(values[i]);
    return s;
}

// count is zeroed first. The count is taken along the first frame dimension the image reports.
Status ImageObject::GetFrameCount(UINT& count) {
    count = 0;
    UINT n = 0;
    GdipImageGetFrameDimensionsCount(image_, &n);
    // At least one slot is kept so that dimensions[0] can always be passed.
    std::vector<GUID> dimensions(n > 0 ? n : 1);
    if (n > 0) GdipImageGetFrameDimensionsList(image_, dimensions.data(), n);
    return GdipImageGetFrameCount(image_, &dimensions[0], &count);
}

// index counts from 0 along dimension; later pixel reads and draws use that frame.
Status ImageObject::SelectActiveFrame(const GUID& dimension, UINT index) {
    return GdipImageSelectActiveFrame(image_, &dimension, index);
}

}  // namespace draw
