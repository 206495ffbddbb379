/*
 * Checks a catalog's RSA signature over the SHA-256 of its bytes with CryptoAPI.
 * CatalogSignatureProblem parses the key and screens the signature's length, then Verify imports
 * the key as a blob built by PublicKeyBlob, hashes the catalog and checks the byte-reversed
 * signature. The handle wrappers release provider, key and hash on every early return. Each kind
 * of failure maps to its own refusal text, and an empty result lets the catalog load.
 */
#include "catalog/catalog_signature.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

#include "catalog/catalog_key.h"

namespace catalog {

namespace {

// Known from Windows XP Service Pack 3; the headers offer only what XP itself has.
const ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12 /* SHA-256 */;

// Owns a verify-only context (CRYPT_VERIFYCONTEXT), so no key container is needed; a zero handle
// means acquiring failed.
class CryptoProvider {
public:
    // The provider that knows SHA-256 (on Windows XP from Service Pack 3).
    CryptoProvider() { CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); }
    ~CryptoProvider() {
        if (handle_) CryptReleaseContext(handle_, 0);
    }
    CryptoProvider(const CryptoProvider&) = delete;
    CryptoProvider& operator=(const CryptoProvider&) = delete;
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

struct KeyHandle {
    HCRYPTKEY handle = 0;
    ~KeyHandle() {
        if (handle) CryptDestroyKey(handle);
    }
};

struct HashHandle {
    HCRYPTHASH handle = 0;
    ~HashHandle() {
        if (handle) CryptDestroyHash(handle);
    }
};

// The key as CryptoAPI takes it: a PUBLICKEYBLOB, its numbers little-endian.
std::vector<BYTE> PublicKeyBlob(const RsaPublicKey& key) {
    BLOBHEADER header = {PUBLICKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RSA_KEYX};
    // The bit length is taken from the modulus bytes, e.g. a 256-byte modulus gives 2048.
    RSAPUBKEY rsa = {0x31415352 /* "RSA1" */, DWORD(key.modulus.size() * 8), key.exponent};
    std::vector<BYTE> blob;
    blob.insert(blob.end(), reinterpret_cast<const BYTE*>(&header),
                reinterpret_cast<const BYTE*>(&header + 1));
    blob.insert(blob.end(), reinterpret_cast<const BYTE*>(&rsa), reinterpret_cast<const BYTE*>(&rsa + 1));
    // The key holds its modulus big-endian; the blob wants it reversed.
    blob.insert(blob.end(), key.modulus.rbegin(), key.modulus.rend());
    return blob;
}

bool Verify(const RsaPublicKey& key, const std::string& catalog, const std::string& signature) {
    CryptoProvider provider;
    if (!provider.get()) return false;
    std::vector<BYTE> blob = PublicKeyBlob(key);
    KeyHandle imported;
    if (!CryptImportKey(provider.get(), blob.data(), DWORD(blob.size()), 0, 0, &imported.handle))
        return false;
    HashHandle hash;
    if (!CryptCreateHash(provider.get(), kSha256, 0, 0, &hash.handle)) return false;
    const BYTE* data = reinterpret_cast<const BYTE*>(catalog.data());
    for (size_t done = 0; done < catalog.size();) {
        // Hashes in pieces of at most 0x10000000 bytes so each length fits the DWORD that
        // CryptHashData takes.
        DWORD piece = DWORD(catalog.size() - done > 0x10000000 ? 0x10000000 : catalog.size() - done);
        if (!CryptHashData(hash.handle, data + done, piece, 0)) return false;
        done += piece;
    }
    std::vector<BYTE> reversed(signature.rbegin(), signature.rend());  // CryptoAPI reads it little-endian
    return CryptVerifySignatureW(hash.handle, reversed.data(), DWORD(reversed.size()), imported.handle,
                                 nullptr, 0) != FALSE;
}

// Another key's signature is as long as that key: a whole number of 16 bytes, 1024 bits
// or more. A cut one is not.
bool LooksLikeASignature(const std::string& signature) {
    // A 2048-bit signature is 256 bytes, which passes; a 100-byte one fails both tests.
    return signature.size() >= 128 && signature.size() % 16 == 0;
}

const wchar_t kKeyMismatch[] = L"目录签名与公钥不匹配";

}  // namespace

std::wstring CatalogSignatureProblem(const std::wstring& key, const std::string& catalog,
                                     const std::string& signature) {
    std::string ascii;
    // Non-ASCII characters become '?', so ParseCatalogKey sees them as bad characters rather than
    // losing them.
    for (wchar_t c : key) ascii += c < 0x80 ? char(c) : '?';
    RsaPublicKey parsed;
    std::wstring keyProblem = ParseCatalogKey(ascii, parsed);
    if (!keyProblem.empty()) return keyProblem;
    if (signature.empty()) return L"目录没有签名文件";
    // A signature whose length differs from the modulus cannot verify under this key; the length
    // then tells a foreign key from a truncated file.
    if (signature.size() != parsed.modulus.size())
        return LooksLikeASignature(signature) ? kKeyMismatch : L"目录签名的长度不对";
    {
        // Opened once on its own so that a Windows without the SHA-256 provider gets its own
        // message, instead of Verify's false reading as a bad signature.
        CryptoProvider provider;
        if (!provider.get()) return L"这台 Windows 无法校验目录签名";
    }
    if (!Verify(parsed, catalog, signature))
        return SignedWithKey(parsed, signature) ? L"目录签名不符,目录可能被改动过" : kKeyMismatch;
    return {};
}

}  // namespace catalog
