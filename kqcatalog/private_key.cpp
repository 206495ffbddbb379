#include "kqcatalog/private_key.h"

#include <cstring>
#include <vector>

#include "catalog/catalog_key.h"

namespace tool {

namespace {

// The blob's header: BLOBHEADER, then RSAPUBKEY.
const unsigned char kPrivateKeyBlob = 7, kPublicKeyBlob = 6, kBlobVersion = 2;
const uint32_t kCalgRsaSign = 0x2400, kRsa2 = 0x32415352 /* "RSA2" */;
const size_t kHeaderBytes = 8 + 12;

const unsigned char kSequence = 0x30, kInteger = 0x02, kBitString = 0x03, kOctetString = 0x04, kOid = 0x06,
                    kNull = 0x05;
const char kRsaEncryption[] = "\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01";

using catalog::Der;

std::string Element(unsigned char tag, std::string_view body) {
    std::string out(1, char(tag));
    size_t n = body.size();
    if (n < 0x80) {
        out += char(n);
    } else {
        std::string length;
        for (; n; n >>= 8) length.insert(length.begin(), char(n & 0xff));
        out += char(0x80 | length.size());
        out += length;
    }
    out.append(body.data(), body.size());
    return out;
}

// A non-negative INTEGER from big-endian bytes.
std::string Integer(std::string_view bigEndian) {
    while (bigEndian.size() > 1 && bigEndian[0] == 0) bigEndian.remove_prefix(1);
    std::string body(bigEndian);
    if (body.empty() || ((unsigned char)body[0] & 0x80)) body.insert(body.begin(), '\0');
    return Element(kInteger, body);
}

// An INTEGER's magnitude as `size` little-endian bytes; false when it does not fit.
bool LittleEndian(std::string_view body, size_t size, std::string& out) {
    while (!body.empty() && body[0] == 0) body.remove_prefix(1);
    if (body.size() > size) return false;
    out.assign(body.rbegin(), body.rend());
    out.resize(size, '\0');
    return true;
}

std::string BigEndian(std::string_view littleEndian) {
    return std::string(littleEndian.rbegin(), littleEndian.rend());
}

void PutUint32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}

uint32_t GetUint32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | (unsigned char)bytes[at + i];
    return v;
}

std::string SubjectPublicKeyInfo(std::string_view modulusBigEndian, uint32_t exponent) {
    std::string e;
    for (int i = 3; i >= 0; --i) e += char(exponent >> (8 * i));
    std::string rsa = Element(kSequence, Integer(modulusBigEndian) + Integer(e));
    std::string algorithm =
        Element(kSequence, Element(kOid, std::string_view(kRsaEncryption, sizeof kRsaEncryption - 1)) +
                               Element(kNull, ""));
    return Element(kSequence, algorithm + Element(kBitString, std::string(1, '\0') + rsa));
}

}  // namespace

std::wstring PrivateKeyBlobFromPem(std::string_view pem, std::string& blob) {
    if (pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos)
        return L"私钥有密码保护:请先用 openssl pkey -in <私钥> -out <新文件> 去掉密码";
    bool pkcs8 = pem.find("-----BEGIN PRIVATE KEY-----") != std::string_view::npos;
    const char* begin = pkcs8 ? "-----BEGIN PRIVATE KEY-----" : "-----BEGIN RSA PRIVATE KEY-----";
    const char* end = pkcs8 ? "-----END PRIVATE KEY-----" : "-----END RSA PRIVATE KEY-----";
    size_t from = pem.find(begin), to = pem.find(end);
    if (from == std::string_view::npos || to == std::string_view::npos || to < from)
        return L"不是 PEM 格式的 RSA 私钥(应有 BEGIN PRIVATE KEY 或 BEGIN RSA PRIVATE KEY 一行)";
    std::string base64;
    for (char c : pem.substr(from + strlen(begin), to - from - strlen(begin)))
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') base64 += c;
    std::string der;
    if (!catalog::DecodeBase64(base64, der)) return L"私钥不是有效的 base64 文本";
    const std::wstring notRsa = L"私钥不是 RSA 私钥";
    std::string_view pkcs1 = der, body, version, algorithm, oid;
    if (pkcs8) {
        Der outer{der};
        if (!outer.Take(kSequence, body)) return notRsa;
        Der info{body};
        if (!info.Take(kInteger, version) || !info.Take(kSequence, algorithm) ||
            !info.Take(kOctetString, pkcs1))
            return notRsa;
        Der algorithmFields{algorithm};
        if (!algorithmFields.Take(kOid, oid) ||
            oid != std::string_view(kRsaEncryption, sizeof kRsaEncryption - 1))
            return notRsa;
    }
    Der outer{pkcs1};
    if (!outer.Take(kSequence, body)) return notRsa;
    Der fields{body};
    std::string_view n[9];  // version, modulus, e, d, p, q, dp, dq, qinv
    for (std::string_view& field : n)
        if (!fields.Take(kInteger, field)) return notRsa;
    std::string_view modulus = n[1];
    while (!modulus.empty() && modulus[0] == 0) modulus.remove_prefix(1);
    size_t bytes = modulus.size(), half = (bytes + 1) / 2;
    if (bytes * 8 < catalog::kMinCatalogKeyBits) return L"私钥太短(至少 2048 位)";
    std::string e;
    if (!LittleEndian(n[2], 4, e)) return L"私钥的指数太大";
    // The key on its own: a signature its public half checks must need the private half.
    uint32_t exponent = GetUint32(e, 0);
    if (exponent < 3 || exponent % 2 == 0)
        return L"私钥的公开指数是 " + std::to_wstring(exponent) +
               L",应为不小于 3 的奇数(通常是 65537):不能用它签名";
    blob.clear();
    blob += char(kPrivateKeyBlob);
    blob += char(kBlobVersion);
    blob += std::string(2, '\0');
    PutUint32(blob, kCalgRsaSign);
    PutUint32(blob, kRsa2);
    PutUint32(blob, uint32_t(bytes * 8));
    blob += e;
    // modulus, prime1, prime2, exponent1, exponent2, coefficient, privateExponent
    const struct {
        int field;
        size_t size;
    } parts[] = {{1, bytes}, {4, half}, {5, half}, {6, half}, {7, half}, {8, half}, {3, bytes}};
    for (auto part : parts) {
        std::string little;
        if (!LittleEndian(n[part.field], part.size, little)) return notRsa;
        blob += little;
    }
    return {};
}

std::string PemFromPrivateKeyBlob(std::string_view blob) {
    if (blob.size() < kHeaderBytes || (unsigned char)blob[0] != kPrivateKeyBlob) return {};
    size_t bytes = GetUint32(blob, 12) / 8, half = (bytes + 1) / 2;
    if (bytes == 0 || blob.size() < kHeaderBytes + 2 * bytes + 5 * half) return {};
    std::string_view rest = blob.substr(kHeaderBytes);
    auto take = [&](size_t size) {
        std::string_view part = rest.substr(0, size);
        rest.remove_prefix(size);
        return BigEndian(part);
    };
    std::string modulus = take(bytes), p = take(half), q = take(half), dp = take(half), dq = take(half),
                qinv = take(half), d = take(bytes);
    std::string e = BigEndian(blob.substr(16, 4));
    std::string der =
        Element(kSequence, Integer(std::string(1, '\0')) + Integer(modulus) + Integer(e) + Integer(d) +
                               Integer(p) + Integer(q) + Integer(dp) + Integer(dq) + Integer(qinv));
    std::string base64 = catalog::EncodeBase64(der), pem = "-----BEGIN RSA PRIVATE KEY-----\n";
    for (size_t i = 0; i < base64.size(); i += 64) pem += base64.substr(i, 64) + "\n";
    return pem + "-----END RSA PRIVATE KEY-----\n";
}

std::string CatalogKeyLine(std::string_view blob) {
    if (blob.size() < kHeaderBytes) return {};
    unsigned char type = (unsigned char)blob[0];
    if (type != kPrivateKeyBlob && type != kPublicKeyBlob) return {};
    size_t bytes = GetUint32(blob, 12) / 8;
    if (bytes == 0 || blob.size() < kHeaderBytes + bytes) return {};
    return catalog::EncodeBase64(
        SubjectPublicKeyInfo(BigEndian(blob.substr(kHeaderBytes, bytes)), GetUint32(blob, 16)));
}

}  // namespace tool
