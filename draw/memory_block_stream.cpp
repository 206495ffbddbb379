/*
 * Wraps a global memory block in a COM stream: either a copy of given bytes to read from, or an
 * empty stream that grows as it is written, whose bytes can then be read back. Each Create first
 * calls Release, so an object holds at most one block and one stream at a time.
 */
#include "draw/memory_block_stream.h"

#include <string.h>

namespace draw {

void MemoryBlockStream::Release() {
    if (stream_) stream_->Release();
    stream_ = nullptr;
    if (block_) GlobalFree(block_);
    block_ = nullptr;
}

IStream* MemoryBlockStream::Create(std::string_view data) {
    Release();
    // The stream functions want a movable block; it is never written, so it
    // keeps exactly the data's size.
    block_ = GlobalAlloc(GMEM_MOVEABLE, data.size());
    if (!block_) return nullptr;
    if (!data.empty()) {
        void* p = GlobalLock(block_);
        if (p) memcpy(p, data.data(), data.size());
        GlobalUnlock(block_);
    }
    // FALSE keeps the block ours, so the stream never frees it and Release must free it after
    // dropping the stream.
    if (FAILED(CreateStreamOnHGlobal(block_, FALSE, &stream_))) stream_ = nullptr;
    return stream_;
}

IStream* MemoryBlockStream::Create() {
    Release();
    // TRUE gives the block to the stream, which is why block_ stays null for a written stream.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream_))) stream_ = nullptr;
    return stream_;
}

size_t MemoryBlockStream::GetSize() const {
    STATSTG stat = {};
    if (!stream_ || FAILED(stream_->Stat(&stat, STATFLAG_NONAME))) return 0;
    return (size_t)stat.cbSize.QuadPart;
}

std::string MemoryBlockStream::GetBytes() const {
    HGLOBAL block = nullptr;
    size_t size = GetSize();
    // A zero size also covers having no stream, since GetSize returns 0 then; the block found is
    // the one the stream grew into.
    if (size == 0 || FAILED(GetHGlobalFromStream(stream_, &block))) return {};
    std::string bytes;
    if (const void* p = GlobalLock(block)) bytes.assign(static_cast<const char*>(p), size);
    GlobalUnlock(block);
    return bytes;
}

}  // namespace draw
