// Whether a catalog is the one its distributor signed: an RSA PKCS#1 v1.5 signature
// over SHA-256 of the catalog's bytes, as `openssl dgst -sha256 -sign` writes it,
// checked with Windows' own CryptoAPI.
#pragma once
#include <string>

namespace catalog {

// Empty when signature is a valid signature of catalog under the key (the base64
// line of a branding record); otherwise why the catalog is refused.
std::wstring CatalogSignatureProblem(const std::wstring& key, const std::string& catalog,
                                     const std::string& signature);

}  // namespace catalog
