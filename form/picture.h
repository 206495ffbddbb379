// A picture decoded from image bytes (PNG, GIF, ICO, ...), drawn by the form's
// picture boxes and buttons; animated GIFs step through their frames.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

namespace form {

class Picture {
public:
    // nullptr when the bytes are no picture.
    static std::unique_ptr<Picture> FromBytes(const std::string& bytes);
    ~Picture();
    // Owns its bitmap and the stream the bitmap reads: held through the pointer only.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const;
    int Height() const;
    size_t FrameCount() const { return delaysMs_.size(); }
    // Delay of the current frame in milliseconds (0 for still pictures).
    int CurrentDelay() const;
    void NextFrame();
    // Draws the current frame into dest, scaled to it.
    void Draw(HDC dc, const RECT& dest) const;

private:
    Picture() = default;
    IStream* stream_ = nullptr;  // the decoder reads from it while the bitmap lives
    Gdiplus::Bitmap* bitmap_ = nullptr;
    std::vector<int> delaysMs_;
    size_t frame_ = 0;
};

// Bytes of an RCDATA resource of this program; empty when it is missing.
std::string ResourceBytes(int id);

}  // namespace form
