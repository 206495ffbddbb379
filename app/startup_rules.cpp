/*
 * Start-up rules that need no window, worked out from the command line and the branding record.
 * OptionValue is the one command-line scanner; CatalogAddressArgument and BrandArguments only pick
 * which options it looks for. CatalogKeyFor ranks an embedded record's key, the build's key and a
 * loose record's key, in that order. RunAfterChoiceName names the stored tick after a key's
 * fingerprint, or else after a digest of the record.
 */
#include "app/startup_rules.h"

#include "catalog/catalog_key.h"
#include "sys/arguments.h"
#include "sys/digest.h"
#include "sys/text.h"

namespace app {

std::wstring CaptionFor(const BrandingRecord& branding) {
    if (!branding.present) return L"KorvelQuillbox";
    // Trim is used only to test for blankness. A caption of spaces falls back, but a non-blank
    // caption comes back untrimmed, spaces and all.
    if (sys::Trim(branding.caption).empty()) return L"Quillbox";
    return branding.caption;
}

UiMode UiModeFromSetting(const std::wstring& uiType) {
    // Only the first character counts: "2", "20" and "2x" give multi-task mode, while "" and "12"
    // give single-download mode.
    return (!uiType.empty() && uiType[0] == L'2') ? kUiModeMulti : kUiModeSingle;
}

namespace {

// The value of the first "/NAME:value" among the program's arguments; false when none
// carries one.
bool OptionValue(const std::wstring& commandLine, const std::wstring& option, std::wstring& value) {
    std::vector<std::wstring> args = sys::SplitArguments(commandLine);
    // Starting at 1 skips the first argument, so the program's own path is never read as an
    // option.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // The argument must be strictly longer than the option. "/CATALOG:" with nothing after it
        // does not match, and the scan goes on. Because case is ignored, "/catalog:x" yields "x".
        if (arg.size() > option.size() && sys::EqualsNoCase(arg.substr(0, option.size()), option)) {
            value = arg.substr(option.size());
            return true;
        }
    }
    return false;
}

}  // namespace

std::wstring CatalogAddressArgument(const std::wstring& commandLine) {
    std::wstring address;
    OptionValue(commandLine, L"/CATALOG:", address);
    return address;
}

std::wstring CatalogKeyFor(const BrandingRecord& branding, const std::wstring& buildKey) {
    // An embedded record's key wins. Otherwise the build's key is used, so a loose record with key
    // K under build key B gives B. Every key returned is trimmed.
    if (branding.embedded && !sys::Trim(branding.catalogKey).empty()) return sys::Trim(branding.catalogKey);
    if (!sys::Trim(buildKey).empty()) return sys::Trim(buildKey);
    return branding.present ? sys::Trim(branding.catalogKey) : std::wstring();
}

std::wstring RunAfterChoiceName(const BrandingRecord& branding, const std::wstring& keyInForce) {
    std::string identity;
    if (!keyInForce.empty()) {
        std::string ascii;
        // Characters from 0x80 up become '?', so the fingerprint always sees one byte per
        // character.
        for (wchar_t c : keyInForce) ascii += c < 0x80 ? char(c) : '?';
        identity = catalog::CatalogKeyFingerprint(ascii);
        // A key that gives no fingerprint still gets a name of its own, never the plain
        // "RunAfterDownload".
        if (identity.empty()) identity = "unreadable-key";  // a key that serves no copy
    } else if (branding.present) {
        std::wstring record = branding.caption + L'\n' + branding.catalogAddress;
        sys::Sha256 hash;
        // The digest covers the raw wchar_t bytes of the caption, a newline and the address. It is
        // used only when no key is in force.
        hash.Add(record.data(), record.size() * sizeof(wchar_t));
        identity = sys::HexOf(hash.Finish());
    }
    return identity.empty() ? L"RunAfterDownload"
                            : L"RunAfterDownload-" + std::wstring(identity.begin(), identity.end());
}

bool BrandArguments(const std::wstring& commandLine, std::wstring& record, std::wstring& out) {
    out.clear();
    // out is cleared first, so it stays empty when /OUT: is absent. record is written only when
    // /BRAND: is found.
    if (!OptionValue(commandLine, L"/BRAND:", record)) return false;
    OptionValue(commandLine, L"/OUT:", out);
    return true;
}

}  // namespace app
