// A distributor's RSA private key between its PEM file and CryptoAPI's key blob, and
// the public key as a branding record's CatalogKey= carries it. Plain DER work, no
// windows.h: the blob is built byte for byte as CryptoAPI lays it out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tool {

// PEM text of a PKCS#1 ("RSA PRIVATE KEY") or PKCS#8 ("PRIVATE KEY") key into a
// PRIVATEKEYBLOB of CALG_RSA_SIGN. Empty when done; otherwise what is wrong with it.
std::wstring PrivateKeyBlobFromPem(std::string_view pem, std::string& blob);

// A PRIVATEKEYBLOB as the PKCS#1 PEM file openssl reads; empty when it is no such blob.
std::string PemFromPrivateKeyBlob(std::string_view blob);

// The public half of a PRIVATEKEYBLOB or PUBLICKEYBLOB: the one line of base64 of its
// SubjectPublicKeyInfo, as "openssl pkey -pubout" gives it between its PEM lines.
std::string CatalogKeyLine(std::string_view blob);

}  // namespace tool
