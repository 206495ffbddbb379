#include "app/startup_rules.h"

#include "sys/arguments.h"
#include "sys/text.h"

namespace app {

std::wstring CaptionFor(const BrandingRecord& branding) {
    if (!branding.present) return L"KorvelQuillbox";
    if (sys::Trim(branding.caption).empty()) return L"Quillbox";
    return branding.caption;
}

UiMode UiModeFromSetting(const std::wstring& uiType) {
    return (!uiType.empty() && uiType[0] == L'2') ? kUiModeMulti : kUiModeSingle;
}

std::wstring CatalogAddressArgument(const std::wstring& commandLine) {
    static const std::wstring kOption = L"/CATALOG:";
    std::vector<std::wstring> args = sys::SplitArguments(commandLine);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg.size() > kOption.size() && sys::EqualsNoCase(arg.substr(0, kOption.size()), kOption))
            return arg.substr(kOption.size());
    }
    return {};
}

}  // namespace app
