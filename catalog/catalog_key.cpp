/*
 * Turns a base64 RSA public key into an RsaPublicKey, fingerprints its bytes and checks SHA-256
 * PKCS#1 v1.5 signatures with it. DecodeBase64 is the shared first step of ParseCatalogKey and
 * CatalogKeyFingerprint. ParseCatalogKey walks the DER nesting through Der's Take calls and rest.
 * It fills the key only when every check passes. SignedWithKey raises the signature to the key's
 * exponent modulo the modulus, using 32-bit limbs, then checks the padded block byte by byte.
 */
#include "catalog/catalog_key.h"

#include <cstdint>
#include <vector>

#include "sys/digest.h"

namespace catalog {

namespace {

// Standard alphabet only; '=' and every other character give -1, which DecodeBase64 treats as
// invalid text.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const unsigned char kSequence = 0x30, kInteger = 0x02, kBitString = 0x03, kOid = 0x06, kNull = 0x05;
// 1.2.840.113549.1.1.1, rsaEncryption
const char kRsaEncryption[] = "\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01";

// A positive INTEGER's magnitude, without its leading zero bytes.
bool PositiveInteger(std::string_view body, std::string& magnitude) {
    // A set top bit would make the DER INTEGER negative. A body that is all zero bytes is empty
    // after stripping and is refused, since zero is not positive.
    if (body.empty() || ((unsigned char)body[0] & 0x80)) return false;
    while (!body.empty() && body[0] == 0) body.remove_prefix(1);
    if (body.empty()) return false;
    magnitude.assign(body);
    return true;
}

// Numbers of the size of a key, little-endian in 32-bit limbs: enough arithmetic for
// one public-key operation, which needs no speed.
using Limbs = std::vector<uint32_t>;

// Byte i from the end goes into limb i/4 at bit 8*(i%4); e.g. bytes 01 02 03 04 05 give limb 0 =
// 0x02030405 and limb 1 = 0x01. The caller must ask for enough limbs to hold every byte.
Limbs FromBigEndian(std::string_view bytes, size_t limbs) {
    Limbs n(limbs, 0);
    for (size_t i = 0; i < bytes.size(); ++i)
        n[i / 4] |= uint32_t((unsigned char)bytes[bytes.size() - 1 - i]) << (8 * (i % 4));
    return n;
}

// Writes the lowest bytes bytes, most significant first; higher limbs are dropped, which loses
// nothing while results stay below a modulus of that byte length.
std::string ToBigEndian(const Limbs& n, size_t bytes) {
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) out[bytes - 1 - i] = char(n[i / 4] >> (8 * (i % 4)));
    return out;
}

// a >= b, both of the same length.
bool NotBelow(const Limbs& a, const Limbs& b) {
    // Compares from the top limb down; equal numbers count as not below.
    for (size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] > b[i];
    return true;
}

// a -= b in place; callers only subtract when a >= b, so the final borrow is dropped.
void Subtract(Limbs& a, const Limbs& b) {
    uint64_t borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t d = uint64_t(a[i]) - b[i] - borrow;
        a[i] = uint32_t(d);
        borrow = (d >> 32) & 1;
    }
}

// a * b mod m, for a and b below m; all three of m's length, whose top limb is spare.
Limbs MultiplyMod(const Limbs& a, const Limbs& b, const Limbs& m) {
    // The schoolbook product needs twice m's limbs, so a and b may have at most m.size() limbs
    // each.
    Limbs product(2 * m.size(), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); ++j) {
            uint64_t t = uint64_t(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        product[i + b.size()] = uint32_t(carry);
    }
    // The remainder, one bit of the product at a time from the top.
    Limbs r(m.size(), 0);
    // Each step doubles r and adds the product's next bit. With r below m before a step, it is
    // below 2m after, which the spare top limb holds, so one subtraction brings it back below m.
    for (size_t bit = product.size() * 32; bit-- > 0;) {
        for (size_t i = r.size(); i-- > 1;) r[i] = (r[i] << 1) | (r[i - 1] >> 31);
        r[0] = (r[0] << 1) | ((product[bit / 32] >> (bit % 32)) & 1);
        if (NotBelow(r, m)) Subtract(r, m);
    }
    return r;
}

// DigestInfo of SHA-256, as PKCS#1 v1.5 puts it before the digest.
const char kSha256DigestInfo[] =
    "\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20";

}  // namespace

bool DecodeBase64(std::string_view text, std::string& bytes) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // At most two trailing '=' count as padding, and the length including them must be a multiple
    // of four; blanks are trimmed only at the ends, and any inside make the text invalid.
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    if (text.size() % 4 != 0) return false;
    bytes.clear();
    uint32_t group = 0;
    size_t digits = text.size() - padding;
    for (size_t i = 0; i < digits; ++i) {
        int v = Base64Value(text[i]);
        if (v < 0) return false;
        group = (group << 6) | (uint32_t)v;
        if (i % 4 == 3) {
            bytes += char(group >> 16);
            bytes += char(group >> 8);
            bytes += char(group);
            group = 0;
        }
    }
    // A short last group leaves bits in group. With one '=', three digits give two bytes
    // (group>>10, group>>2): "TWE=" gives group 79236 and bytes 77 and 97. With two '=', two
    // digits give one byte (group>>4).
    if (padding == 2) {
        bytes += char(group >> 4);
    } else if (padding == 1) {
        bytes += char(group >> 10);
        bytes += char(group >> 2);
    }
    return true;
}

// Returns an empty string with key set on success; on every failure it returns a message and
// leaves key as it was. It accepts only SEQUENCE{SEQUENCE{OID rsaEncryption, NULL}, BIT
// STRING{SEQUENCE{INTEGER, INTEGER}}}, with nothing left over at any level.
std::wstring ParseCatalogKey(std::string_view base64, RsaPublicKey& key) {
    std::string der;
    // The whole PEM file pasted: only the lines between its BEGIN and END lines are the key.
    if (base64.find("-----") != std::string_view::npos)
        return L"目录公钥只应是 BEGIN PUBLIC KEY 与 END PUBLIC KEY 两行之间的 base64 文本";
    if (!DecodeBase64(base64, der)) return L"目录公钥不是有效的 base64 文本";
    const std::wstring notRsa = L"目录公钥不是 RSA 公钥";
    Der outer{der};
    std::string_view info, algorithm, oid, parameters, bits;
    if (!outer.Take(kSequence, info) || !outer.rest.empty()) return notRsa;
    Der fields{info};
    if (!fields.Take(kSequence, algorithm) || !fields.Take(kBitString, bits) || !fields.rest.empty())
        return notRsa;
    Der algorithmFields{algorithm};
    if (!algorithmFields.Take(kOid, oid) ||
        oid != std::string_view(kRsaEncryption, sizeof kRsaEncryption - 1))
        return notRsa;
    // The parameters are NULL.
    if (!algorithmFields.Take(kNull, parameters) || !parameters.empty() || !algorithmFields.rest.empty())
        return notRsa;
    if (bits.empty() || bits[0] != 0) return notRsa;  // no unused bits
    Der keyDer{bits.substr(1)};
    std::string_view rsa, modulus, exponent;
    if (!keyDer.Take(kSequence, rsa) || !keyDer.rest.empty()) return notRsa;
    Der numbers{rsa};
    if (!numbers.Take(kInteger, modulus) || !numbers.Take(kInteger, exponent) || !numbers.rest.empty())
        return notRsa;
    // DER writes an integer in the fewest bytes: a leading zero byte only before a
    // byte whose top bit is set.
    for (std::string_view n : {modulus, exponent})
        if (n.size() > 1 && n[0] == 0 && !((unsigned char)n[1] & 0x80))
            return L"目录公钥的编码不规范(整数前有多余的零字节)";
    RsaPublicKey parsed;
    std::string exponentBytes;
    if (!PositiveInteger(modulus, parsed.modulus) || !PositiveInteger(exponent, exponentBytes)) return notRsa;
    size_t topBits = 0;
    // The bit length is (size - 1) * 8 plus the top byte's bit count; e.g. 256 bytes starting with
    // 0x7F give 2040 + 7 = 2047 bits.
    for (unsigned char top = (unsigned char)parsed.modulus[0]; top; top >>= 1) ++topBits;
    if ((parsed.modulus.size() - 1) * 8 + topBits < kMinCatalogKeyBits) return L"目录公钥太短(至少 2048 位)";
    if (!((unsigned char)parsed.modulus.back() & 1)) return L"目录公钥的模数无效(须为奇数)";
    // Four bytes at most keeps the exponent within the 32 bits that SignedWithKey scans.
    if (exponentBytes.size() > 4) return L"目录公钥的指数太大";
    for (unsigned char b : exponentBytes) parsed.exponent = (parsed.exponent << 8) | b;
    if (parsed.exponent < 3 || parsed.exponent % 2 == 0) return L"目录公钥的指数无效(须为不小于 3 的奇数)";
    key = parsed;
    return {};
}

// Each three bytes give four digits; a short last group is filled with '=', so two bytes give
// three digits and one '=', one byte two digits and two '='.
std::string EncodeBase64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t((unsigned char)bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t((unsigned char)bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= (unsigned char)bytes[i + 2];
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

// Hashes the decoded bytes, not the text, so blanks at the ends do not change the result; returns
// empty when the text does not decode.
std::string CatalogKeyFingerprint(std::string_view base64) {
    std::string der;
    if (!DecodeBase64(base64, der)) return {};
    sys::Sha256 hash;
    hash.Add(der.data(), der.size());
    return sys::HexOf(hash.Finish());
}

// The signature must have exactly the modulus' byte length, and its value must lie below the
// modulus.
bool SignedWithKey(const RsaPublicKey& key, std::string_view signature) {
    size_t size = key.modulus.size();
    if (size == 0 || signature.size() != size) return false;
    size_t limbs = size / 4 + 2;  // a spare limb for the remainder's shift
    // size/4 + 2 limbs hold size bytes even when size is not a multiple of four, with one limb to
    // spare; 256 bytes give 66 limbs.
    Limbs modulus = FromBigEndian(key.modulus, limbs), base = FromBigEndian(signature, limbs);
    if (NotBelow(base, modulus)) return false;
    Limbs result(limbs, 0);
    result[0] = 1;
    int top = 31;
    while (top > 0 && !((key.exponent >> top) & 1)) --top;
    // Square-and-multiply from the exponent's highest set bit; exponent 65537 (bits 16 and 0)
    // takes 17 squarings and 2 multiplications.
    for (int bit = top; bit >= 0; --bit) {
        result = MultiplyMod(result, result, modulus);
        if ((key.exponent >> bit) & 1) result = MultiplyMod(result, base, modulus);
    }
    std::string block = ToBigEndian(result, size);
    const size_t info = sizeof kSha256DigestInfo - 1, tail = info + 32;
    // The block must read 00 01, a run of FF bytes, 00, the 19-byte DigestInfo and 32 digest
    // bytes. The size check leaves room for at least eight FF bytes.
    if (size < tail + 11 || block[0] != 0 || block[1] != 1) return false;
    // For a 256-byte modulus, pad = 256 - 51 - 3 = 202 FF bytes.
    size_t pad = size - tail - 3;
    for (size_t i = 2; i < 2 + pad; ++i)
        if ((unsigned char)block[i] != 0xFF) return false;
    return block[2 + pad] == 0 && block.compare(3 + pad, info, kSha256DigestInfo, info) == 0;
}

}  // namespace catalog
