/*
 * Checks the catalog's digest texts and compares them with a file's digests: each is read as
 * lower-case hexadecimal, and a blank one leaves its digest unchecked.
 */
#include "download/item_hash.h"

#include "sys/text.h"

namespace download {

namespace {

// Lower-case hexadecimal of exactly length digits; false for anything else.
bool ReadHex(std::wstring_view value, size_t length, std::string& out) {
    std::wstring text = sys::Trim(value);
    out.clear();
    if (text.empty()) return true;
    if (text.size() != length) return false;
    for (wchar_t c : text) {
        // Letters are folded to lower case, so "AB12" is kept as "ab12" and compares equal to
        // lower-case digests.
        if (c >= L'A' && c <= L'F') c = wchar_t(c - L'A' + L'a');
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) {
            out.clear();
            return false;
        }
        out += char(c);
    }
    return true;
}

}  // namespace

bool ParseExpectedHash(std::wstring_view sha256, std::wstring_view md5, ExpectedHash& out) {
    bool ok = ReadHex(sha256, 64, out.sha256);
    // The MD5 is read even after a bad SHA-256, so neither field keeps an earlier value.
    ok = ReadHex(md5, 32, out.md5) && ok;
    return ok;
}

bool HashMatches(const ExpectedHash& expected, const sys::FileDigests& actual) {
    if (!expected.sha256.empty() && expected.sha256 != actual.sha256) return false;
    if (!expected.md5.empty() && expected.md5 != actual.md5) return false;
    return true;
}

}  // namespace download
