// Freshness of a keyed catalog: its [Config] Serial, inside the signed bytes, may not
// go below the highest one this user has taken under the same key, so an older signed
// catalog served again (with a vulnerable download in it) is refused. No windows.h
// here; the loader keeps the record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// A whole number of decimal digits (blanks at the ends ignored) that fits 64 bits.
bool ParseSerial(std::wstring_view text, uint64_t& serial);

struct SerialCheck {
    std::wstring refusal;  // why the catalog is refused; empty when it may load
    bool record = false;   // serial becomes the new record
    uint64_t serial = 0;
};

// serialText: the catalog's Serial (empty when it has none, which loads and records
// nothing while the key has no record, and is refused once it has one); recordText: the
// highest serial taken before under its key (empty for none; one that is no number
// counts as none). An equal serial loads.
SerialCheck CheckSerial(std::wstring_view serialText, std::wstring_view recordText);

extern const wchar_t kOlderSerialText[];
extern const wchar_t kMissingSerialText[];

}  // namespace catalog
