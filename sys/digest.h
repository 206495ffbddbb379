// SHA-256 and MD5 of bytes, in steps, free of Windows headers: the same digests on
// every Windows from XP on, whatever cryptography the system offers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, size_t size);
    std::string Finish();  // 32 bytes; the hasher is done then

private:
    void Block(const uint8_t* block);
    uint32_t state_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

class Md5 {
public:
    Md5();
    void Add(const void* data, size_t size);
    std::string Finish();  // 16 bytes; the hasher is done then

private:
    void Block(const uint8_t* block);
    uint32_t state_[4];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

// Lower-case hexadecimal of bytes.
std::string HexOf(std::string_view bytes);

// A file's digests as lower-case hexadecimal.
struct FileDigests {
    std::string sha256;
    std::string md5;
};

}  // namespace sys
