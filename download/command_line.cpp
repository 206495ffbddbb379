#include "download/command_line.h"

#include "download/plain_text.h"

namespace download {

std::vector<std::wstring> DownloaderArguments(const DownloaderCommand& c) {
    std::vector<std::wstring> args = {
        c.executable,
        L"-o" + c.outputName,
        c.url,
        L"-s",
        L"16",
        L"-x",
        L"16",
        L"-j",
        L"25",
        L"--file-allocation=" + c.allocation,
        L"--save-not-found=false",
        L"--always-resume=false",
        L"--auto-save-interval=10",
        L"--auto-file-renaming=false",
        L"--allow-overwrite=true",
        L"--no-file-allocation-limit=900M",
        L"--connect-timeout=20",
    };
    if (!IsBlank(c.checksum)) args.push_back(L"--checksum=md5=" + c.checksum);
    args.push_back(L"--continue=true");
    args.push_back(L"--dir=" + c.directory);
    return args;
}

std::wstring QuoteArgument(std::wstring_view argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

std::wstring JoinArguments(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& a : arguments) {
        if (a.find(L'\0') != std::wstring::npos) return {};
        if (!line.empty()) line += L' ';
        line += QuoteArgument(a);
    }
    return line;
}

}  // namespace download
