// kqcatalog check: what the program would do with a catalog, said before a user sees it.
#include <windows.h>

#include <algorithm>
#include <set>

#include "catalog/address_keys.h"
#include "catalog/catalog_key.h"
#include "catalog/catalog_rules.h"
#include "catalog/catalog_signature.h"
#include "catalog/http_get.h"
#include "catalog/installed_state.h"
#include "catalog/ini_file.h"
#include "catalog/ini_reader.h"
#include "download/downloader_command.h"
#include "download/item_hash.h"
#include "download/messages.h"
#include "download/target_paths.h"
#include "kqcatalog/catalog_check.h"
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "sys/file_bytes.h"
#include "sys/text.h"

namespace tool {

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog check <目录文件或地址> [--key <branding.ini>] [--online] [--json]\r\n"
    L"按程序读取目录的方式检查它,每个问题一行: <行号>: <节>: <键>: <问题>。\r\n"
    L"  --key <branding.ini>  用品牌文件的 CatalogKey 校验 <目录>.sig,并检查 [Config] Serial;\r\n"
    L"                        有签名时,每个下载地址都要有它的校验值(SHA256、x64SHA256 …)\r\n"
    L"  --online              向每个下载地址和 ICONUrl 发 HEAD 请求:状态码,以及 Bit 与实际大小是否相符\r\n"
    L"  --json                结果写成一个 JSON 对象(problems: section、key、message、line)\r\n"
    L"退出码: 0 没有问题, 1 发现问题, 2 用法错误或无法读取";

// The longest value the program reads; the rest is cut off.
const size_t kMaxValueCharacters = 10239;

// Every key an item section may carry.
std::vector<std::wstring> ItemKeys() {
    // Besides the fixed keys, each address key adds its digest key, itself and its backups _2 to
    // _9, the same names AddressesOf reads.
    std::vector<std::wstring> keys = {L"Type",    L"Icon",      L"ICONUrl", L"describe", L"describe1",
                                      L"Time",    L"Bit",       L"File",    L"MD5",      L"parameter",
                                      L"Version", L"Installed", L"Silent"};
    for (const catalog::AddressKey& k : catalog::kAddressKeys) {
        keys.push_back(k.digest);
        keys.push_back(k.address);
        for (int n = 2; n <= 9; ++n) keys.push_back(std::wstring(k.address) + L"_" + std::to_wstring(n));
    }
    return keys;
}

// Edits between two names, a swap of neighbours counting as one (ASCII letter case aside).
size_t Distance(const std::wstring& a, const std::wstring& b) {
    // This is a restricted edit distance: d[i][j] is the cost of turning the first i characters of
    // x into the first j of y. "SoftUlr" against "SoftUrl" costs 1 through the swap step, and
    // "Sofurl" against "SoftUrl" costs 1 through one insertion.
    std::wstring x = sys::AsciiLower(a), y = sys::AsciiLower(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] != y[j - 1])});
            // The swap step applies when the last two characters of each prefix are the same pair
            // in reverse order.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

bool IsKnown(const std::wstring& key, const std::vector<std::wstring>& known) {
    for (const std::wstring& k : known)
        if (sys::EqualsNoCase(k, key)) return true;
    return false;
}

// What to say of an unknown key: the known key it was most likely meant to be.
std::wstring UnknownKeyProblem(const std::wstring& key, const std::vector<std::wstring>& known) {
    const std::wstring unknown = L"未知的键,程序不读它";
    // A numbered address: a backup written without its "_", or past the last one.
    size_t digits = key.find_last_not_of(L"0123456789") + 1;
    if (digits > 0 && digits < key.size()) {
        std::wstring base = key.substr(0, digits);
        bool underscore = base.back() == L'_';
        if (underscore) base.pop_back();
        for (const catalog::AddressKey& k : catalog::kAddressKeys) {
            if (!sys::EqualsNoCase(base, k.address)) continue;
            unsigned long n = std::wcstoul(key.c_str() + digits, nullptr, 10);
            if (n < 2) return unknown + L";是否应为 " + k.address + L"?";
            if (n <= 9) return unknown + L";是否应为 " + k.address + L"_" + std::to_wstring(n) + L"?";
            return unknown + L":备用地址只有 " + k.address + L"_2 到 " + k.address + L"_9";
        }
    }
    // 32-bit Windows is x86 to the program.
    std::wstring asked = key;
    // Only a key that has "32" and no "64" is rewritten, replacing its first "32", so "x32SoftUrl"
    // is compared as "x86SoftUrl". The lowered copy has the same indexes as the key.
    size_t at = sys::AsciiLower(asked).find(L"32");
    if (at != std::wstring::npos && sys::AsciiLower(asked).find(L"64") == std::wstring::npos)
        asked.replace(at, 2, L"86");
    std::wstring best;
    // Keys of six or more characters allow two edits, shorter ones one. Among the candidates the
    // strictly nearest wins, so on a tie the key earlier in known is kept.
    size_t bestDistance = key.size() >= 6 ? 2 : 1;
    for (const std::wstring& k : known) {
        size_t d = Distance(asked, k);
        if (d <= bestDistance && (best.empty() || d < Distance(asked, best))) best = k;
    }
    return best.empty() ? unknown : unknown + L";是否应为 " + best + L"?";
}

// Every byte of the text is valid UTF-8 (ASCII included).
bool IsUtf8(std::string_view text) {
    // Text of ASCII bytes only is taken as UTF-8 at once; anything else is decided by
    // IsMultibyteUtf8.
    return std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; }) ||
           catalog::IsMultibyteUtf8(text);
}

bool IsGbk(std::string_view text) {
    // With MB_ERR_INVALID_CHARS, code page 936 makes the length query return 0 on any invalid
    // sequence. Empty text would also give 0, so it is taken as GBK directly.
    return text.empty() ||
           MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0) > 0;
}

bool HasNonAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

// Decoded without the error flag, so invalid bytes do not fail the call. The result is cut to 40
// characters plus an ellipsis to keep the message short.
std::wstring ReadAs(std::string_view text, UINT codePage) {
    int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &out[0], n);
    return out.size() > 40 ? out.substr(0, 40) + L"…" : out;
}

// Each line of the bytes with its number, as the parse splits them.
template <class Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    unsigned number = 1;
    // pos may equal the size, so text that ends in a break still yields a last, empty line.
    // "a\r\nb\n" gives "a" (1), "b" (2) and "" (3). The visitor returns false to stop.
    for (size_t pos = 0; pos <= bytes.size();) {
        size_t brk = bytes.find_first_of("\r\n", pos);
        size_t end = brk == std::string_view::npos ? bytes.size() : brk;
        if (!visit(bytes.substr(pos, end - pos), number)) return;
        if (brk == std::string_view::npos) return;
        // CR LF is stepped over as a single break, and a lone CR or LF as one.
        pos = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++number;
    }
}

// The size in Bit agrees with the file's: the text fill writes, or a number and a unit
// within a tenth of it (Bit is free text: "1 MB", "4.3G", "700 MiB").
bool BitAgrees(const std::wstring& bit, uint64_t bytes) {
    std::wstring text;
    // Spaces are removed and a to z uppercased in both texts, so "1 mb" equals a size text of
    // "1MB" exactly.
    for (wchar_t c : bit)
        if (c != L' ') text += wchar_t(c >= L'a' && c <= L'z' ? c - 32 : c);
    std::wstring real = download::SizeText(bytes);
    for (wchar_t& c : real) c = wchar_t(c >= L'a' && c <= L'z' ? c - 32 : c);
    if (text == real) return true;
    wchar_t* unit = nullptr;
    double value = std::wcstod(text.c_str(), &unit);
    // Without a leading number, only an exact match with the size text could have agreed.
    if (unit == text.c_str()) return false;
    std::wstring u = unit;
    // A trailing B, then I, is removed, so "700MIB" and "700MB" both leave "M" (power 2) and
    // "4.3G" leaves "G" (power 3). A bare number, or "B" alone, means bytes; any other unit
    // disagrees.
    if (u.size() > 1 && u.back() == L'B') u.pop_back();
    if (u.size() > 1 && u.back() == L'I') u.pop_back();
    const std::wstring units = L"KMGT";
    size_t power = 0;
    if (u.size() == 1 && units.find(u[0]) != std::wstring::npos)
        power = units.find(u[0]) + 1;
    else if (!u.empty() && u != L"B")
        return false;
    for (size_t i = 0; i < power; ++i) value *= 1024;
    // "4.3G" is about 4 617 089 843 bytes. For a file of 4 400 000 000 bytes it is off by about
    // 217 million, within the tenth (440 million), so they agree.
    double off = value > double(bytes) ? value - double(bytes) : double(bytes) - value;
    return off <= double(bytes) / 10;
}

// lines is built from doc.bytes as the object is made, which depends on doc being declared before
// it. The brace form {doc, report, keyed} leaves lines to its default initializer.
struct Checker {
    const catalog::IniDoc& doc;
    Report& report;
    bool keyed;
    LineNumbers lines{doc.bytes};

    void Say(const std::wstring& section, const std::wstring& key, const std::wstring& problem,
             unsigned line) {
        report.Add(section, key, problem, line);
    }
    unsigned HeaderLine(const catalog::IniSection& section) const {
        return lines.At(doc.lines[section.header].begin);
    }

    // False when the text cannot be read as its writer meant: every later message would
    // be about misread text, so none follows.
    bool CheckEncoding() {
        std::string_view bytes = doc.bytes;
        unsigned bad = 0;
        // With a BOM, the lines after its three bytes are scanned until the first line that is not
        // UTF-8. The GBK remark is added only when the whole rest of the file reads as GBK.
        if (doc.byteOrderMark) {
            ForEachLine(bytes.substr(3), [&](std::string_view line, unsigned n) {
                if (!IsUtf8(line)) bad = n;
                return bad == 0;
            });
            if (bad)
                Say(L"文件", L"编码",
                    L"文件以 UTF-8 的 BOM 开头,但第 " + std::to_wstring(bad) + L" 行不是有效的 UTF-8(" +
                        (IsGbk(bytes.substr(3)) ? L"整个文件像是 GBK 文本" : L"") +
                        L"):程序按 UTF-8 读,这些文字会成乱码。GBK 文件请去掉 BOM",
                    bad);
            return bad == 0;
        }
        // Valid UTF-8 without a BOM may still be GBK text whose bytes happen to form UTF-8, which
        // CheckReadableBothWays looks for. That is never a reason to stop the other checks.
        if (doc.encoding == catalog::IniEncoding::Utf8) {
            CheckReadableBothWays();
            return true;
        }
        // Here the program reads the file as GBK. Each line with non-ASCII bytes counts as a UTF-8
        // line or another line; ASCII-only lines count for neither. The first line that is not GBK
        // is recorded along the way.
        unsigned utf8Lines = 0, otherLines = 0, firstOther = 0, firstNotGbk = 0;
        ForEachLine(bytes, [&](std::string_view line, unsigned n) {
            if (!HasNonAscii(line)) return true;
            if (catalog::IsMultibyteUtf8(line)) {
                ++utf8Lines;
            } else {
                ++otherLines;
                if (!firstOther) firstOther = n;
            }
            if (!firstNotGbk && !IsGbk(line)) firstNotGbk = n;
            return true;
        });
        // More UTF-8 lines than others means a few foreign lines turned the whole file to GBK.
        // With ten UTF-8 lines and one GBK line, the GBK line is named. A tie goes on to the GBK
        // check.
        if (utf8Lines > otherLines) {
            Say(L"文件", L"编码",
                L"文件的中文多是 UTF-8,但第 " + std::to_wstring(firstOther) +
                    L" 行不是有效的 UTF-8:程序因此把整个文件读作 GBK,UTF-8 的文字都会成乱码。"
                    L"把这一行改存为 UTF-8",
                firstOther);
            return false;
        }
        if (firstNotGbk) {
            Say(L"文件", L"编码",
                L"第 " + std::to_wstring(firstNotGbk) +
                    L" 行既不是有效的 UTF-8 也不是有效的 GBK 文本,部分文字会显示为乱码",
                firstNotGbk);
            return false;
        }
        return true;
    }

    // Read as UTF-8 only because its bytes happen to be valid UTF-8: GBK text that is
    // made of such pairs ("目录" is "Ŀ¼" as UTF-8) but holds no character UTF-8 writes in three bytes.
    void CheckReadableBothWays() {
        // Any character at U+0800 or above, or bytes that are not valid GBK, settle that the file
        // is plain UTF-8. Otherwise only the first line with non-ASCII bytes is reported, shown
        // read both ways.
        std::wstring text = catalog::DecodeIni(doc.bytes, doc.encoding);
        if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x800; })) return;
        if (!IsGbk(doc.bytes)) return;
        ForEachLine(doc.bytes, [&](std::string_view line, unsigned n) {
            if (!HasNonAscii(line)) return true;
            Say(L"文件", L"编码",
                L"第 " + std::to_wstring(n) + L" 行按 UTF-8 读是“" + ReadAs(line, CP_UTF8) +
                    L"”,按 GBK 读是“" + ReadAs(line, 936) +
                    L"”:程序按 UTF-8 读这个文件。是 UTF-8 就存为带 BOM 的 UTF-8;是 GBK 就存为带 BOM 的 UTF-8 "
                    L"或改动这些文字",
                n);
            return false;
        });
    }

    // Repeated sections and keys: the program reads the first only.
    void CheckRepeats() {
        // Names go into the sets folded by FoldIniName in the file's encoding, so two names that
        // fold alike count as one. Keys are tracked per section, so one key in two sections is not
        // a repeat.
        std::set<std::string> sections;
        for (const catalog::IniSection& s : doc.sections) {
            std::wstring name = Decoded(doc, s.name);
            if (!sections.insert(catalog::FoldIniName(doc.Text(s.name), doc.encoding)).second)
                Say(name, L"-", L"重复的节,程序只读第一个同名的节", HeaderLine(s));
            std::set<std::string> keys;
            for (uint32_t i = s.header + 1; i < s.end; ++i) {
                const catalog::IniLine& line = doc.lines[i];
                if (line.kind != catalog::IniLineKind::Entry) continue;
                std::wstring key = Decoded(doc, line.name);
                unsigned at = lines.At(line.begin);
                // A line without "=" is reported and kept out of the key set.
                if (!line.hasEquals) {
                    Say(name, key, L"这一行没有 \"=\",程序不读它", at);
                    continue;
                }
                // Only the first of each key has its length checked, since repeats are not read.
                // Each character takes at least one byte in UTF-8 and GBK, so the decode runs only
                // when the byte count already exceeds the limit.
                if (!keys.insert(catalog::FoldIniName(doc.Text(line.name), doc.encoding)).second)
                    Say(name, key, L"重复的键,程序只读第一个", at);
                else if (line.value.end - line.value.begin > kMaxValueCharacters &&
                         Decoded(doc, line.value).size() > kMaxValueCharacters)
                    Say(name, key, L"值长于 10239 个字符,程序只读前 10239 个", at);
            }
        }
    }

    void CheckConfig() {
        const catalog::IniSection* config = doc.FindSection("Config");
        unsigned line = config ? KeyLine(doc, lines, *config, L"state") : 0;
        std::wstring state = catalog::ReadValueIn(doc, L"Config", L"state");
        if (sys::Trim(state).empty())
            Say(L"Config", L"state", L"缺少 state:没有 state=1,程序只会显示“获取系统列表失败”", line);
        else if (state != L"1" && state != L"0" && state != L"2")
            Say(L"Config", L"state", L"值 " + state + L" 无效:1 正常,0 维护中,2 已下架", line);
    }

    // With no [Type] the list is empty and nothing is reported; CheckItem then skips its Type
    // checks. Only a [Type] with no entries is reported.
    std::vector<std::wstring> Categories() {
        std::vector<std::wstring> names;
        const catalog::IniSection* type = doc.FindSection("Type");
        if (!type) return names;
        for (uint32_t i = type->header + 1; i < type->end; ++i) {
            const catalog::IniLine& line = doc.lines[i];
            // An entry with "=" names its category by its value; a bare line names it by the whole
            // line.
            if (line.kind == catalog::IniLineKind::Entry)
                names.push_back(line.hasEquals ? Decoded(doc, line.value) : Decoded(doc, line.name));
        }
        if (names.empty()) Say(L"Type", L"-", L"没有分类:分类树是空的", HeaderLine(*type));
        return names;
    }

    void CheckItem(const catalog::IniSection& section, const std::vector<std::wstring>& categories,
                   const std::vector<std::wstring>& known) {
        std::wstring title = Decoded(doc, section.name);
        auto read = [&](const wchar_t* key) { return Read(doc, section, key); };
        auto line = [&](const wchar_t* key) { return KeyLine(doc, lines, section, key); };
        // Each line with "=" whose key is not among known, ignoring case, gets a suggestion. Lines
        // without "=" were already reported by CheckRepeats.
        for (uint32_t i = section.header + 1; i < section.end; ++i) {
            const catalog::IniLine& entry = doc.lines[i];
            if (entry.kind != catalog::IniLineKind::Entry || !entry.hasEquals) continue;
            std::wstring key = Decoded(doc, entry.name);
            if (!IsKnown(key, known)) Say(title, key, UnknownKeyProblem(key, known), lines.At(entry.begin));
        }

        std::wstring type = read(L"Type");
        // Type is compared with the categories ignoring case, and only when [Type] gave at least
        // one.
        if (!categories.empty()) {
            if (sys::Trim(type).empty()) {
                Say(title, L"Type", L"缺少 Type:此项不会出现在任何分类里", HeaderLine(section));
            } else if (std::none_of(categories.begin(), categories.end(),
                                    [&](const std::wstring& c) { return sys::EqualsNoCase(c, type); })) {
                Say(title, L"Type", L"分类“" + type + L"”不在 [Type] 里:此项不会显示", line(L"Type"));
            }
        }

        // anyDigest is worked out over all address keys before any CheckDigest call, because each
        // call needs to know whether the item has a digest anywhere.
        bool downloadable = false, anyDigest = false;
        for (const catalog::AddressKey& k : catalog::kAddressKeys)
            anyDigest = anyDigest || !sys::Trim(read(k.digest)).empty();
        for (const catalog::AddressKey& k : catalog::kAddressKeys) {
            bool baseThere = !sys::Trim(read(k.address)).empty();
            downloadable = downloadable || baseThere;
            // An address the program would not download is reported first. An acceptable backup
            // whose base address is blank is reported as unused.
            for (const Address& a : AddressesOf(doc, section, k.address)) {
                if (!download::IsAcceptableAddress(a.url))
                    Say(title, a.key, L"不是 http、https 或 ftp 地址,程序不会下载它", line(a.key.c_str()));
                else if (!baseThere)
                    Say(title, a.key, std::wstring(L"没有 ") + k.address + L",这个备用地址不会被用到",
                        line(a.key.c_str()));
            }
            CheckDigest(title, section, k, baseThere, anyDigest);
        }
        // File is checked only when some base address has a value; backups alone do not make an
        // item downloadable.
        if (downloadable) {
            std::wstring file = read(L"File");
            if (sys::Trim(file).empty())
                Say(title, L"File", L"缺少 File:没有保存的文件名,无法下载", HeaderLine(section));
            else if (!download::IsConfinedFileValue(file))
                Say(title, L"File", download::kUnsafeFileCause + std::wstring(L",程序会拒绝下载"),
                    line(L"File"));
        }
        download::ExpectedHash expected;
        // MD5 is parsed with an empty SHA-256 so that only the MD5 form decides.
        if (!download::ParseExpectedHash(L"", read(L"MD5"), expected))
            Say(title, L"MD5", L"不是 32 位十六进制数字,程序会拒绝下载此项", line(L"MD5"));
        catalog::InstalledPattern installed;
        // Installed is parsed only when it is not blank.
        if (!sys::IsBlank(read(L"Installed")) && !catalog::ParseInstalled(read(L"Installed"), installed))
            Say(title, L"Installed",
                L"既不是卸载项的键名,也不是 name: 加显示名称(只可在末尾有一个 *),程序不会显示此项是否已安装",
                line(L"Installed"));
        // Only a file checked against its digest is installed without questions (an item with
        // some digests has each missing one said already).
        if (!sys::IsBlank(read(L"Silent")) && downloadable && !anyDigest)
            Say(title, L"Silent", L"此项没有 SHA256 校验值,下载的文件不会被无人值守地安装,只会像平常一样打开",
                line(L"Silent"));
        std::wstring icon = sys::Trim(read(L"Icon"));
        // A nonempty Icon that maps to the default picture is not one of the built-in names.
        // ICONUrl is looked at only when Icon is empty.
        if (!icon.empty() && catalog::BuiltInPictureFor(icon) == catalog::BuiltInPicture::Default)
            Say(title, L"Icon", L"“" + icon + L"”不是内置图片(7、XP、10、11、Info),将显示默认图片",
                line(L"Icon"));
        std::wstring picture = sys::Trim(read(L"ICONUrl"));
        if (icon.empty() && !picture.empty()) {
            // sftp is refused explicitly on top of IsAcceptableAddress. The title is tested as a
            // file name by asking IconFilePath for a path under "C:"; an empty path means it
            // cannot be one.
            if (!download::IsAcceptableAddress(picture) || sys::StartsWithNoCase(picture, L"sftp://"))
                Say(title, L"ICONUrl", L"不是 http、https 或 ftp 地址,将显示默认图片", line(L"ICONUrl"));
            else if (catalog::IconFilePath(L"C:", title).empty())
                Say(title, L"ICONUrl", L"标题不能用作文件名,图片不会保存", line(L"ICONUrl"));
        }
    }

    // An address's digest: a digest, and there when the download needs it.
    void CheckDigest(const std::wstring& title, const catalog::IniSection& section,
                     const catalog::AddressKey& k, bool addressThere, bool anyDigest) {
        // At most one message per digest key, in this order: a malformed value, then a value
        // without its base address, then a missing value. For a missing value, a keyed catalog
        // takes precedence over an item that merely has other digests.
        std::wstring value = sys::Trim(Read(doc, section, k.digest));
        unsigned at = KeyLine(doc, lines, section, k.digest);
        download::ExpectedHash expected;
        if (!download::ParseExpectedHash(value, L"", expected)) {
            Say(title, k.digest, L"不是 64 位十六进制数字,程序会拒绝下载此项", at);
        } else if (!value.empty() && !addressThere) {
            Say(title, k.digest,
                std::wstring(L"没有 ") + k.address +
                    L",这个校验值不会被用到(每个地址用自己的校验值:SoftUrl 用 SHA256,x64SoftUrl 用 x64SHA256,"
                    L"x86SoftUrl 用 x86SHA256,NT5SoftUrl 用 NT5SHA256)",
                at);
        } else if (value.empty() && addressThere && keyed) {
            Say(title, k.digest,
                std::wstring(L"缺少 ") + k.digest + L":目录有签名,用 " + k.address +
                    L" 的 Windows 会拒绝下载此项(kqcatalog fill 会写入它)",
                at);
        } else if (value.empty() && addressThere && anyDigest) {
            Say(title, k.digest,
                std::wstring(L"缺少 ") + k.digest + L":" + k.address +
                    L" 的文件下载后不经校验(SHA256 只校验 SoftUrl 的文件;kqcatalog fill 会写入它)",
                at);
        }
    }

    // What the servers say of each address and picture: there, and as large as Bit says.
    void CheckOnline(const catalog::IniSection& section) {
        std::wstring title = Decoded(doc, section.name);
        std::wstring bit = sys::Trim(Read(doc, section, L"Bit"));
        std::wstring sizes;  // of the files the addresses serve, when none is as large as Bit says
        bool bitAgrees = false;
        // A status of 0 means no answer was received; any answer outside 200 to 299 is reported
        // with its code.
        auto head = [&](const std::wstring& key, const std::wstring& url) {
            catalog::HttpHeadAnswer answer = catalog::HttpHead(url);
            unsigned at = KeyLine(doc, lines, section, key.c_str());
            if (answer.status == 0)
                Say(title, key, L"无法连接到服务器", at);
            else if (answer.status < 200 || answer.status > 299)
                Say(title, key, L"服务器返回状态码 " + std::to_wstring(answer.status), at);
            return answer;
        };
        for (const catalog::AddressKey& k : catalog::kAddressKeys) {
            for (const Address& a : AddressesOf(doc, section, k.address)) {
                // HEAD is an HTTP request.
                if (!download::IsAcceptableAddress(a.url) || !sys::StartsWithNoCase(a.url, L"http")) continue;
                catalog::HttpHeadAnswer answer = head(a.key, a.url);
                // Only a 2xx answer with a nonzero length is compared with Bit. One agreeing
                // address is enough, and each size learnt is listed for the message.
                if (answer.status < 200 || answer.status > 299 || !answer.length) continue;
                if (BitAgrees(bit, answer.length)) bitAgrees = true;
                sizes += (sizes.empty() ? L"" : L",") + a.key + L" 的文件是 " +
                         download::SizeText(answer.length) + L"(" + std::to_wstring(answer.length) +
                         L" 字节)";
            }
        }
        // Bit is reported only when it is set, no answer agreed and at least one length was
        // learnt.
        if (!bit.empty() && !bitAgrees && !sizes.empty())
            Say(title, L"Bit", L"写的是“" + bit + L"”," + sizes, KeyLine(doc, lines, section, L"Bit"));
        std::wstring picture = sys::Trim(Read(doc, section, L"ICONUrl"));
        // The picture is asked for only when Icon is empty, as in CheckItem, and its size is
        // ignored.
        if (sys::Trim(Read(doc, section, L"Icon")).empty() && sys::StartsWithNoCase(picture, L"http"))
            head(L"ICONUrl", picture);
    }

    void CheckSignature(const std::wstring& where, const std::wstring& brandingPath) {
        // A branding file that cannot be read gives an empty record and so ends in the "no
        // CatalogKey" message.
        std::string record = sys::ReadFileBytes(brandingPath, 64 * 1024);
        std::wstring key =
            sys::Trim(catalog::ReadValueIn(catalog::ParseIni(record), L"Branding", L"CatalogKey"));
        if (key.empty()) {
            Say(L"Branding", L"CatalogKey", L"品牌文件 " + brandingPath + L" 里没有 CatalogKey", 0);
            return;
        }
        std::string signature;  // none when it cannot be read: the program says so too
        // The signature is read from where plus ".sig", from the disk or an address alike; on
        // failure it stays empty and CatalogSignatureProblem reports it.
        ReadSource(where + L".sig", signature);
        std::wstring problem = catalog::CatalogSignatureProblem(key, doc.bytes, signature);
        if (!problem.empty()) Say(L"签名", where + L".sig", problem, 0);
        // The fingerprint and an accepted Serial go to standard error, not to the report, so they
        // never count as problems.
        std::string print = catalog::CatalogKeyFingerprint(std::string(key.begin(), key.end()));
        Err(L"公钥指纹(SHA-256): " + std::wstring(print.begin(), print.end()));
        const catalog::IniSection* config = doc.FindSection("Config");
        unsigned at = config ? KeyLine(doc, lines, *config, L"Serial") : 0;
        std::wstring serial = sys::Trim(catalog::ReadValueIn(doc, L"Config", L"Serial"));
        if (serial.empty())
            Say(L"Config", L"Serial", L"缺少 Serial:用 kqcatalog sign 签名时会加上", at);
        else if (serial.find_first_not_of(L"0123456789") != std::wstring::npos)
            Say(L"Config", L"Serial", L"值 " + serial + L" 不是正整数", at);
        else
            Err(L"Serial: " + serial);
    }
};

}  // namespace

void CheckCatalog(const catalog::IniDoc& doc, bool keyed, Report& report, size_t* categoryCount,
                  size_t* itemCount) {
    // The item count is set before the encoding check, so it is filled in even when that check
    // stops everything else; the category count is then left untouched.
    Checker checker{doc, report, keyed};
    std::vector<const catalog::IniSection*> items = ItemSections(doc);
    if (itemCount) *itemCount = items.size();
    // The encoding check comes first, because every later message would be about misread text.
    if (!checker.CheckEncoding()) return;
    checker.CheckRepeats();
    checker.CheckConfig();
    std::vector<std::wstring> categories = checker.Categories();
    if (categoryCount) *categoryCount = categories.size();
    std::vector<std::wstring> known = ItemKeys();
    for (const catalog::IniSection* item : items) checker.CheckItem(*item, categories, known);
}

int Check(const Arguments& args) {
    std::wstring where, brandingPath;
    bool online = false, json = false;
    if (auto end = ReadOptions(
            args, {{L"--key", nullptr, &brandingPath}, {L"--online", &online}, {L"--json", &json}}, kHelp,
            where))
        return *end;
    if (where.empty()) return Unusable(kHelp, L"没有给出目录文件或地址");
    std::string bytes;
    bool tooLarge = false;
    std::wstring unread = ReadSource(where, bytes, &tooLarge);
    Report report(json);
    std::vector<JsonMember> members = {{"file", JsonText(where)}};
    // A catalog too large for the program is reported as a finding and exits with 1. Every other
    // read failure is a usage error and exits with 2.
    if (tooLarge) {
        report.Add(L"文件", L"大小", unread, 0);
        report.Print(members);
        return kProblems;
    }
    if (!unread.empty()) {
        Err(L"无法读取目录:" + unread);
        return kUsage;
    }
    // The branding file is looked for only after the catalog has been read.
    if (!brandingPath.empty() && !sys::FileExists(brandingPath)) {
        Err(L"找不到品牌文件 " + brandingPath);
        return kUsage;
    }
    catalog::IniDoc doc = catalog::ParseIni(std::move(bytes));
    size_t categories = 0, items = 0;
    CheckCatalog(doc, !brandingPath.empty(), report, &categories, &items);
    // A second Checker runs the signature and online checks, which CheckCatalog never does. They
    // run even when the encoding check ended CheckCatalog early.
    Checker checker{doc, report, !brandingPath.empty()};
    if (!brandingPath.empty()) checker.CheckSignature(where, brandingPath);
    if (online)
        for (const catalog::IniSection* item : ItemSections(doc)) checker.CheckOnline(*item);
    // With a BOM the program reads UTF-8, so the label follows the detected encoding first and the
    // BOM second.
    std::wstring encoding = doc.encoding == catalog::IniEncoding::Gbk ? L"GBK"
                            : doc.byteOrderMark                       ? L"UTF-8(带 BOM)"
                                                                      : L"UTF-8";
    members.push_back({"encoding", JsonText(encoding)});
    members.push_back({"categories", JsonNumber(categories)});
    members.push_back({"items", JsonNumber(items)});
    report.Print(members);
    // The summary always goes to standard error, whatever form the report takes.
    Err(where + L": " + encoding + L",分类 " + std::to_wstring(categories) + L" 个,条目 " +
        std::to_wstring(items) + L" 个,问题 " + std::to_wstring(report.Findings().size()) + L" 个");
    // The exit status counts every finding: those from CheckCatalog, the signature and the online
    // checks.
    return report.Findings().empty() ? kDone : kProblems;
}

}  // namespace tool
