#include "app/startup_rules.h"

#include "catalog/gbk.h"

namespace app {

std::wstring CaptionFor(const BrandingRecord& branding) {
    if (!branding.present) return L"KorvelQuillbox";
    if (catalog::Trim(branding.caption).empty()) return L"Quillbox";
    return branding.caption;
}

UiMode UiModeFromSetting(const std::wstring& uiType) {
    return (!uiType.empty() && uiType[0] == L'2') ? kUiModeMulti : kUiModeSingle;
}

namespace {

// Splits a command line into arguments by the Windows rules for quotes and
// backslashes (as CommandLineToArgvW does, which XP's shell32 has too).
std::wstring NextArgument(const std::wstring& line, size_t& i) {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size()) {
        wchar_t c = line[i];
        if (!quoted && (c == L' ' || c == L'\t')) break;
        if (c == L'\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == L'\\') ++n, ++i;
            if (i < line.size() && line[i] == L'"') {
                arg.append(n / 2, L'\\');
                if (n % 2) {
                    arg += L'"';
                    ++i;
                }
            } else {
                arg.append(n, L'\\');
            }
            continue;
        }
        if (c == L'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        arg += c;
        ++i;
    }
    return arg;
}

}  // namespace

std::wstring CatalogAddressArgument(const std::wstring& commandLine) {
    static const std::wstring kOption = L"/CATALOG:";
    size_t i = 0;
    NextArgument(commandLine, i);  // the program itself
    while (i < commandLine.size()) {
        std::wstring arg = NextArgument(commandLine, i);
        if (arg.size() > kOption.size() && catalog::EqualsNoCase(arg.substr(0, kOption.size()), kOption))
            return arg.substr(kOption.size());
    }
    return {};
}

}  // namespace app
