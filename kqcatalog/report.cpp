#include "kqcatalog/report.h"

#include <windows.h>

#include "kqcatalog/console.h"

namespace tool {

std::string Utf8Of(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(const std::string& bytes) {
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], n);
    return text;
}

std::string JsonText(const std::wstring& text) {
    std::string utf8 = Utf8Of(text);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            wsprintfA(escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string JsonNumber(unsigned long long n) {
    return std::to_string(n);
}

std::wstring FindingLine(const Finding& f) {
    std::wstring line = f.line ? std::to_wstring(f.line) + L": " : L"";
    return line + f.section + L": " + f.key + L": " + f.message;
}

void Report::Print(const std::vector<JsonMember>& members) const {
    if (!json_) {
        for (const Finding& f : findings_) Out(FindingLine(f));
        return;
    }
    std::string out = "{\"problems\": [";
    for (size_t i = 0; i < findings_.size(); ++i) {
        const Finding& f = findings_[i];
        out += std::string(i ? "," : "") + "\n  {\"section\": " + JsonText(f.section) +
               ", \"key\": " + JsonText(f.key) + ", \"message\": " + JsonText(f.message) +
               ", \"line\": " + (f.line ? JsonNumber(f.line) : "null") + "}";
    }
    out += findings_.empty() ? "]" : "\n]";
    for (const JsonMember& m : members) out += ",\n\"" + m.name + "\": " + m.value;
    out += "}";
    Out(FromUtf8(out));
}

}  // namespace tool
