// The start-up password: an empty entry never opens, every listed password opens in
// any letter case, and nothing else does.
#include "catalog/catalog_rules.h"
#include "fuzz/fuzz_input.h"

namespace {

std::wstring Lower(std::wstring s) {
    for (auto& c : s)
        if (c >= L'A' && c <= L'Z') c += 32;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::wstring stored = in.Text(40), entered = in.Text(20);
    bool accepted = catalog::CheckStartupPassword(stored, entered);
    FUZZ_CHECK(accepted == catalog::CheckStartupPassword(stored, Lower(entered)));
    if (entered.empty() || entered.find(L'|') != std::wstring::npos) FUZZ_CHECK(!accepted);
    // Accepted exactly when some listed part matches.
    bool listed = false;
    size_t start = 0;
    for (;;) {
        size_t bar = stored.find(L'|', start);
        std::wstring part =
            stored.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        if (!part.empty()) {
            FUZZ_CHECK(catalog::CheckStartupPassword(stored, part));
            listed |= Lower(part) == Lower(entered);
        }
        if (bar == std::wstring::npos) break;
        start = bar + 1;
    }
    FUZZ_CHECK(accepted == listed);
    catalog::BuiltInPictureFor(entered);
    return 0;
}
