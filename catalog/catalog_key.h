// The public key that vouches for a catalog: the one line of base64 a distributor
// copies from between the BEGIN and END PUBLIC KEY lines of a PEM file. No windows.h
// here: reading the key is plain byte work; checking a signature is in
// catalog_signature.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// Smaller keys no longer protect anything.
const size_t kMinCatalogKeyBits = 2048;

// A DER reader over a byte range: one element at a time, definite lengths only.
struct Der {
    std::string_view rest;

    // Takes the next element of that tag; its contents go to body. Its length must be
    // written in the fewest bytes, as DER has it: one thing has one encoding.
    bool Take(unsigned char tag, std::string_view& body) {
        if (rest.size() < 2 || (unsigned char)rest[0] != tag) return false;
        size_t length = (unsigned char)rest[1];
        size_t header = 2;
        if (length & 0x80) {
            size_t count = length & 0x7f;
            if (count == 0 || count > 4 || rest.size() < 2 + count || rest[2] == 0) return false;
            length = 0;
            for (size_t i = 0; i < count; ++i) length = (length << 8) | (unsigned char)rest[2 + i];
            if (length < 0x80) return false;
            header += count;
        }
        if (length > rest.size() - header) return false;
        body = rest.substr(header, length);
        rest.remove_prefix(header + length);
        return true;
    }
};

struct RsaPublicKey {
    std::string modulus;  // big-endian, without leading zero bytes
    uint32_t exponent = 0;
};

// Decodes standard base64 (blanks at the ends ignored, "=" padding only at the end);
// false on any other character or a broken length.
bool DecodeBase64(std::string_view text, std::string& bytes);

// Standard base64 of the bytes, with "=" padding: one line, as a key line is written.
std::string EncodeBase64(std::string_view bytes);

// Reads an RSA SubjectPublicKeyInfo. Answers an empty text and fills key when it is
// one of at least kMinCatalogKeyBits bits with an odd modulus, whose exponent is odd, at
// least 3 and fits 32 bits (with exponent 1 anyone could make a "signature"), written
// in DER's one encoding (no integer with a needless leading zero byte, no long length
// form where a short one serves, the algorithm's NULL parameters present): the
// fingerprint that names a key's records is taken over these bytes, so one key has one
// name. Else says what is wrong with it.
std::wstring ParseCatalogKey(std::string_view base64, RsaPublicKey& key);

// What names a key in the program's records, and when a distributor and a user compare
// it: the lower-case hexadecimal SHA-256 of its DER bytes (the base64 line decoded).
// Empty when the line is no base64.
std::string CatalogKeyFingerprint(std::string_view base64);

// Whether signature was made with this key, whatever it signed: raised to the key's
// exponent it gives a PKCS#1 v1.5 block of a SHA-256 digest. A signature that fails
// the check but passes this one signs other bytes; one that fails this too was made
// with another key.
bool SignedWithKey(const RsaPublicKey& key, std::string_view signature);

}  // namespace catalog
