// A stream over a block of global memory: what an image loaded from bytes reads
// from, and what an image saved to bytes is written into.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <string>
#include <string_view>

namespace draw {

class MemoryBlockStream {
public:
    MemoryBlockStream() = default;
    ~MemoryBlockStream() { Release(); }
    MemoryBlockStream(const MemoryBlockStream&) = delete;
    MemoryBlockStream& operator=(const MemoryBlockStream&) = delete;

    // Frees the block and drops this object's reference to the stream. An image
    // reading from the stream must have been disposed of first.
    void Release();
    // A stream reading a copy of data, in a block of exactly its size.
    IStream* Create(std::string_view data);
    // An empty stream that grows as it is written to.
    IStream* Create();
    IStream* GetStream() const { return stream_; }
    // Bytes in the stream (those written, for a written one); 0 when there is none.
    size_t GetSize() const;
    std::string GetBytes() const;

private:
    HGLOBAL block_ = nullptr;  // ours when made from data; a written stream owns its own
    IStream* stream_ = nullptr;
};

}  // namespace draw
