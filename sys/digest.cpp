/*
 * Computes SHA-256 and MD5 digests piece by piece. Add may be called with data of any size; Feed
 * gathers it into 64-byte blocks in the hasher's buffer and hands each full block to Block, which
 * mixes it into the running state. Finish pads the message through Pad, which itself goes through
 * Add, and writes the state out as raw bytes: 32 for SHA-256 and 16 for MD5. Finish has to be the
 * last call, because the padding it feeds stays in the state. HexOf turns raw bytes into lowercase
 * hexadecimal.
 */
#include "sys/digest.h"

#include <cstring>

namespace sys {

namespace {

// Callers pass counts from 2 to 25, so neither shift reaches 32.
uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Added one per round, in order, by Sha256::Block.
const uint32_t kSha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Both hashes pad alike: 0x80, zeros, then the bit length in 8 bytes, big-endian
// for SHA-256 and little-endian for MD5.
template <typename Hasher>
void Pad(Hasher& h, uint64_t totalBytes, bool bigEndian) {
    uint64_t bits = totalBytes * 8;
    uint8_t tail[72] = {0x80};
    // The padding ends 8 bytes short of a 64-byte boundary. For 3 bytes, r is 3, so padding is 53
    // and 61 bytes are added, giving 64. For 60 bytes, r is 60 and at least 56, so padding is 60
    // and 68 are added, giving 128. The largest tail is 64 + 8 = 72 bytes, the size of the array.
    size_t padding = ((totalBytes % 64) < 56 ? 56 : 120) - (totalBytes % 64);
    for (int i = 0; i < 8; ++i) tail[padding + i] = uint8_t(bits >> (bigEndian ? 8 * (7 - i) : 8 * i));
    h.Add(tail, padding + 8);
}

// Feeds whole 64-byte blocks to block(), keeping the rest for later.
template <typename BlockFn>
void Feed(const void* data, size_t size, uint8_t* buffer, size_t& buffered, uint64_t& total, BlockFn block) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    total += size;
    while (size > 0) {
        // take is the smaller of the free buffer space and what is left. With 10 bytes buffered
        // and 100 given, 54 are copied to fill a block, and the remaining 46 wait.
        size_t take = 64 - buffered < size ? 64 - buffered : size;
        // When nothing is buffered, whole blocks are hashed straight from the input without
        // copying.
        if (buffered == 0 && size >= 64) {
            block(p);
            take = 64;
        } else {
            memcpy(buffer + buffered, p, take);
            buffered += take;
            if (buffered == 64) {
                block(buffer);
                buffered = 0;
            }
        }
        p += take;
        size -= take;
    }
}

// floor(abs(sin(i + 1)) * 2^32)
const uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

// Each object starts from this fixed state and Finish does not reset it, so every digest needs a
// fresh object.
Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void Sha256::Block(const uint8_t* b) {
    uint32_t w[64];
    // SHA-256 reads its block as sixteen big-endian words.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(b[4 * i]) << 24 | uint32_t(b[4 * i + 1]) << 16 | uint32_t(b[4 * i + 2]) << 8 |
               b[4 * i + 3];
    // Expands the 16 words to 64; each new word mixes four earlier ones.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // Named b2 because b is the block pointer.
    uint32_t a = state_[0], b2 = state_[1], c = state_[2], d = state_[3];
    uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) +
                      ((e & f) ^ (~e & g)) + kSha256Rounds[i] + w[i];
        uint32_t t2 =
            (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b2) ^ (a & c) ^ (b2 & c));
        // Each round shifts the eight working values down one place and brings in new a and e.
        h = g, g = f, f = e, e = d + t1, d = c, c = b2, b2 = a, a = t1 + t2;
    }
    // The block's result is added to the state, not put in its place, so every block builds on all
    // earlier ones.
    state_[0] += a, state_[1] += b2, state_[2] += c, state_[3] += d;
    state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
}

void Sha256::Add(const void* data, size_t size) {
    Feed(data, size, buffer_, buffered_, total_, [this](const uint8_t* b) { Block(b); });
}

std::string Sha256::Finish() {
    Pad(*this, total_, true);
    std::string digest(32, '\0');
    // Each state word is written big-endian, four bytes apiece.
    for (int i = 0; i < 32; ++i) digest[i] = char(state_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

Md5::Md5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5::Block(const uint8_t* b) {
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    // MD5 reads the same block as little-endian words.
    for (int i = 0; i < 16; ++i)
        m[i] = b[4 * i] | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
               uint32_t(b[4 * i + 3]) << 24;
    uint32_t a = state_[0], b2 = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // Each group of 16 rounds has its own mixing function and its own order of message words:
        // g picks which word enters round i.
        if (i < 16) {
            f = (b2 & c) | (~b2 & d);
            g = i;
        } else if (i < 32) {
            f = (d & b2) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b2 ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b2 | ~d);
            g = (7 * i) % 16;
        }
        uint32_t next = d;
        d = c;
        c = b2;
        // Only b2 gets a new value; the other three rotate one place, a taking the old d.
        b2 = b2 + RotateLeft(a + f + kMd5Sines[i] + m[g], kShift[i]);
        a = next;
    }
    state_[0] += a, state_[1] += b2, state_[2] += c, state_[3] += d;
}

void Md5::Add(const void* data, size_t size) {
    Feed(data, size, buffer_, buffered_, total_, [this](const uint8_t* b) { Block(b); });
}

std::string Md5::Finish() {
    Pad(*this, total_, false);
    std::string digest(16, '\0');
    // The state words are written little-endian, the opposite of SHA-256.
    for (int i = 0; i < 16; ++i) digest[i] = char(state_[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::string HexOf(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        // High nibble first and two lowercase characters per byte: 0xAB gives "ab". Empty input
        // gives an empty string.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace sys
