// An owned GDI+ image: the off-screen bitmap a row is drawn into, or a picture
// decoded from bytes held in memory.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <string_view>
#include <vector>

#include "draw/draw_records.h"
#include "draw/memory_block_stream.h"

namespace draw {

class GraphicsObject;

class ImageObject {
public:
    ImageObject() = default;
    // The image goes before the stream member: GDI+ reads a loaded image from
    // that stream for as long as the image exists.
    ~ImageObject() { Release(); }
    ImageObject(const ImageObject&) = delete;
    ImageObject& operator=(const ImageObject&) = delete;

    void Release();
    Gdiplus::GpImage* GetHandle() const { return image_; }
    void SetHandle(Gdiplus::GpImage* image);
    Gdiplus::Status LoadFromFile(const std::wstring& fileName);
    Gdiplus::Status LoadFromBytes(std::string_view data);
    // encoderClsid is a GUID in registry form with braces.
    Gdiplus::Status SaveToBytes(std::string& data, const std::wstring& encoderClsid,
                                const Gdiplus::EncoderParameters* params = nullptr);
    Gdiplus::Status GetType(int& type);
    Gdiplus::Status CreateFromFile(const std::wstring& fileName);
    Gdiplus::Status GetWidth(UINT& width);
    Gdiplus::Status GetHeight(UINT& height);
    Gdiplus::Status CreateFromGraphics(int width, int height, GraphicsObject& graphics);
    // With stride 0 and no pixels GDI+ allocates and owns the pixels.
    Gdiplus::Status CreateFromScan0(int width, int height, int stride, int pixelFormat, BYTE* pixels);
    Gdiplus::Status CreateFromHBITMAP(HBITMAP bitmap, HPALETTE palette);
    Gdiplus::Status CreateFromHICON(HICON icon);
    // The caller owns the bitmap or icon made.
    Gdiplus::Status CreateHBITMAP(HBITMAP& bitmap, Gdiplus::ARGB background = 0);
    Gdiplus::Status CreateHICON(HICON& icon);
    Gdiplus::Status SetPixel(int x, int y, Gdiplus::ARGB color);
    Gdiplus::Status GetPixel(int x, int y, Gdiplus::ARGB& color);
    Gdiplus::Status SetResolution(float dpiX, float dpiY);
    Gdiplus::Status GetRawFormat(GUID& format);
    Gdiplus::Status SaveToFile(const std::wstring& fileName, const std::wstring& encoderClsid,
                               const Gdiplus::EncoderParameters* params = nullptr);
    Gdiplus::Status GetEncoderParameterList(const GUID& encoderClsid,
                                            std::vector<EncoderParameterInfo>& list);
    Gdiplus::Status GetDimension(float& width, float& height);
    Gdiplus::Status GetBounds(RectF& bounds, int& unit);
    Gdiplus::Status GetHorizontalResolution(float& dpi);
    Gdiplus::Status GetVerticalResolution(float& dpi);
    Gdiplus::Status GetFlags(UINT& flags);
    Gdiplus::Status GetPixelFormat(int& pixelFormat);
    // Needs no image: the encoders GDI+ has.
    static Gdiplus::Status GetEncoders(std::vector<EncoderInfo>& list);
    Gdiplus::Status SaveAdd(const Gdiplus::EncoderParameters* params = nullptr);
    Gdiplus::Status SaveAddImage(ImageObject& image, const Gdiplus::EncoderParameters* params = nullptr);
    // Delays of an animated image, in hundredths of a second, one per frame.
    Gdiplus::Status GetFrameDelays(std::vector<UINT>& delays);
    Gdiplus::Status GetFrameCount(UINT& count);
    Gdiplus::Status SelectActiveFrame(const GUID& dimension, UINT index);

    // The block the image loaded by LoadFromBytes reads from.
    const MemoryBlockStream& stream() const { return stream_; }

private:
    Gdiplus::GpBitmap* bitmap() const { return static_cast<Gdiplus::GpBitmap*>(image_); }

    MemoryBlockStream stream_;
    Gdiplus::GpImage* image_ = nullptr;
};

}  // namespace draw
