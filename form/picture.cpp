/*
 * Decodes image bytes into a GDI+ bitmap and steps through and draws its frames. FromBytes copies
 * the bytes into a movable global block and wraps it in a stream that frees the block when
 * released. The bitmap keeps reading that stream, so the Picture holds both, and its destructor
 * deletes the bitmap before releasing the stream. delaysMs_ always has at least one entry, which
 * lets FrameCount and CurrentDelay answer for stills too. NextFrame advances frame_ and selects
 * that frame in the bitmap; Draw scales the current frame.
 */
#include "form/picture.h"

#include <objbase.h>
#include <gdiplus.h>

namespace form {

namespace {

// GDI+'s FrameDimensionTime, spelt out: the program loads GDI+ at its first call and
// so links no data from its import library.
const GUID kFrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

}  // namespace

std::unique_ptr<Picture> Picture::FromBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    // CreateStreamOnHGlobal needs movable memory, hence GMEM_MOVEABLE.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    std::unique_ptr<Picture> p(new Picture());
    // TRUE hands the block to the stream, which frees it on its last Release; on failure the block
    // is still ours.
    if (CreateStreamOnHGlobal(block, TRUE, &p->stream_) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    p->bitmap_ = Gdiplus::Bitmap::FromStream(p->stream_);
    // Returning here lets p's destructor delete the bitmap and release the stream, which frees the
    // block.
    if (!p->bitmap_ || p->bitmap_->GetLastStatus() != Gdiplus::Ok) return nullptr;

    GUID timeDimension = kFrameDimensionTime;
    UINT frames = p->bitmap_->GetFrameCount(&timeDimension);
    // A still picture gets one entry of 0, so FrameCount answers 1 and CurrentDelay 0.
    p->delaysMs_.assign(frames > 1 ? frames : 1, 0);
    UINT size = p->bitmap_->GetPropertyItemSize(PropertyTagFrameDelay);
    if (frames > 1 && size > 0) {
        std::vector<char> buf(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buf.data());
        if (p->bitmap_->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
            const UINT* delays = static_cast<const UINT*>(item->value);
            // The property holds one 4-byte delay per frame; length bounds the read. A stored 8
            // gives 80 ms, and a stored 0 gives 100 ms.
            for (UINT i = 0; i < frames && (i + 1) * 4 <= item->length; ++i)
                p->delaysMs_[i] = delays[i] ? (int)delays[i] * 10 : 100;  // hundredths of a second
        }
    }
    return p;
}

Picture::~Picture() {
    delete bitmap_;
    if (stream_) stream_->Release();
}

int Picture::Width() const {
    return (int)bitmap_->GetWidth();
}
int Picture::Height() const {
    return (int)bitmap_->GetHeight();
}
int Picture::CurrentDelay() const {
    return delaysMs_[frame_];
}

void Picture::NextFrame() {
    // A still picture has no other frame to select.
    if (delaysMs_.size() < 2) return;
    // With 3 frames, frame 2 wraps back to 0.
    frame_ = (frame_ + 1) % delaysMs_.size();
    GUID timeDimension = kFrameDimensionTime;
    bitmap_->SelectActiveFrame(&timeDimension, (UINT)frame_);
}

void Picture::Draw(HDC dc, const RECT& dest) const {
    Gdiplus::Graphics g(dc);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(bitmap_, (INT)dest.left, (INT)dest.top, (INT)(dest.right - dest.left),
                (INT)(dest.bottom - dest.top));
}

std::string ResourceBytes(int id) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) return {};
    HGLOBAL data = LoadResource(nullptr, res);
    const void* p = data ? LockResource(data) : nullptr;
    return p ? std::string(static_cast<const char*>(p), SizeofResource(nullptr, res)) : std::string();
}

}  // namespace form
