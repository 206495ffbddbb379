// Turns a fuzzer's bytes into the values a harness needs, taking from the front.
// When the bytes run out every value is empty or zero, so any input is a case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool Empty() const { return p_ == end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    bool Bool() { return Byte() & 1; }
    // 0 to limit, both included.
    uint32_t Number(uint32_t limit) {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n = n << 8 | Byte();
        return limit == UINT32_MAX ? n : n % (limit + 1);
    }
    uint64_t Number64() { return (uint64_t)Number(UINT32_MAX) << 32 | Number(UINT32_MAX); }

    // Up to maxLength bytes, the length read first.
    std::string Bytes(size_t maxLength) {
        size_t n = Byte();
        if (maxLength > 255) n = n << 8 | Byte();
        n = n % (maxLength + 1);
        if (n > (size_t)(end_ - p_)) n = end_ - p_;
        std::string out(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return out;
    }
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(p_), end_ - p_);
        p_ = end_;
        return out;
    }

    // Text as Windows holds it, in 16-bit units: a byte below 0x80 is that character,
    // any other byte is followed by the two bytes of one unit.
    std::wstring Text(size_t maxLength) {
        size_t n = Byte() % (maxLength + 1);
        std::wstring out;
        while (out.size() < n && p_ < end_) {
            uint8_t b = Byte();
            if (b < 0x80) {
                out += wchar_t(b);
            } else {
                uint8_t high = Byte();
                out += wchar_t(high << 8 | Byte());
            }
        }
        return out;
    }

    // Some texts, until the bytes run out.
    std::vector<std::wstring> Texts(size_t maxCount, size_t maxLength) {
        std::vector<std::wstring> out;
        size_t n = Byte() % (maxCount + 1);
        for (size_t i = 0; i < n && p_ < end_; ++i) out.push_back(Text(maxLength));
        return out;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace fuzz

// A broken property ends the run with a message; libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                         \
        }                                                                                    \
    } while (0)
