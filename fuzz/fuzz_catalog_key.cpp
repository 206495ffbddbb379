// The catalog key: base64 that decodes reads back as its bytes encoded again, and a
// key is taken only as an RSA key of at least 2048 bits whose exponent is odd, at
// least 3 and fits 32 bits.
#include "catalog/catalog_key.h"
#include "fuzz/fuzz_input.h"

namespace {

std::string Encode(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) group |= (unsigned char)bytes[i + 1] << 8;
        if (i + 2 < bytes.size()) group |= (unsigned char)bytes[i + 2];
        text += kDigits[group >> 18];
        text += kDigits[(group >> 12) & 63];
        text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::string raw = in.Bytes(1024);
    std::string bytes;
    FUZZ_CHECK(catalog::DecodeBase64(Encode(raw), bytes) && bytes == raw);
    std::string text = in.Rest();
    catalog::RsaPublicKey key;
    // Whatever the text, a key is either refused with a reason or fit for use.
    if (catalog::ParseCatalogKey(text, key).empty()) {
        FUZZ_CHECK(!key.modulus.empty() && key.modulus[0] != 0);
        FUZZ_CHECK(key.modulus.size() * 8 >= catalog::kMinCatalogKeyBits);
        FUZZ_CHECK(key.exponent >= 3 && key.exponent % 2 == 1);
        FUZZ_CHECK((unsigned char)key.modulus.back() & 1);
    }
    catalog::ParseCatalogKey(Encode(text), key);  // the same bytes as DER
    return 0;
}
