/*
 * Parses a catalog's decimal Serial and weighs it against the highest serial recorded under the
 * same key, giving either a refusal text or whether the serial becomes the new record. CheckSerial
 * runs ParseSerial on both texts, so a stored record that does not parse counts as no record.
 */
#include "catalog/catalog_serial.h"

namespace catalog {

const wchar_t kOlderSerialText[] = L"目录版本比已用过的旧";
const wchar_t kMissingSerialText[] = L"目录缺少版本号 Serial(此公钥已有版本记录)";

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

}  // namespace

bool ParseSerial(std::wstring_view text, uint64_t& serial) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        uint64_t digit = uint64_t(c - L'0');
        // Overflow guard before multiplying: at value 1844674407370955161, digit 5 still fits
        // (UINT64_MAX exactly), but digit 6 gives a limit of 1844674407370955160, so the parse
        // fails.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    serial = value;
    return true;
}

SerialCheck CheckSerial(std::wstring_view serialText, std::wstring_view recordText) {
    SerialCheck check;
    bool given = false;
    // A Serial made only of blanks counts as no Serial at all.
    for (wchar_t c : serialText) given = given || !IsBlank(c);
    uint64_t recorded = 0;
    bool known = ParseSerial(recordText, recorded);
    // Once the key has a serial on record, a catalog without one could be any catalog
    // signed before the distributor adopted serials: a replay.
    if (!given) {
        if (known) check.refusal = kMissingSerialText;
        return check;
    }
    if (!ParseSerial(serialText, check.serial)) {
        check.refusal = L"目录版本号 Serial 不是整数";
        return check;
    }
    if (known && check.serial < recorded) {
        check.refusal = kOlderSerialText;
        return check;
    }
    // An equal serial loads but is not recorded again; a first serial under a key is always
    // recorded.
    check.record = !known || check.serial > recorded;
    return check;
}

}  // namespace catalog
