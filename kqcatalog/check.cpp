// kqcatalog check: what the program would do with a catalog, said before a user sees it.
#include <windows.h>

#include <algorithm>
#include <set>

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
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "sys/file_bytes.h"
#include "sys/text.h"

namespace tool {

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog check <目录文件或地址> [--key <branding.ini>] [--online]\r\n"
    L"按程序读取目录的方式检查它,每个问题一行: <节>: <键>: <问题>。\r\n"
    L"  --key <branding.ini>  用品牌文件的 CatalogKey 校验 <目录>.sig,并检查 [Config] Serial\r\n"
    L"  --online              向每个下载地址发 HEAD 请求:状态码,以及 Bit 与实际大小是否相符\r\n"
    L"退出码: 0 没有问题, 1 发现问题, 2 用法错误或无法读取";

// The longest value the program reads; the rest is cut off.
const size_t kMaxValueCharacters = 10239;

// Every key an item section may carry.
std::vector<std::wstring> ItemKeys() {
    std::vector<std::wstring> keys = {L"Type",      L"Icon",    L"ICONUrl",  L"describe", L"describe1",
                                      L"Time",      L"Bit",     L"File",     L"SHA256",   L"MD5",
                                      L"parameter", L"Version", L"Installed"};
    for (const wchar_t* address : kAddressKeys) {
        keys.push_back(address);
        for (int n = 2; n <= 9; ++n) keys.push_back(std::wstring(address) + L"_" + std::to_wstring(n));
    }
    return keys;
}

// Edits between two names, a swap of neighbours counting as one (ASCII letter case aside).
size_t Distance(const std::wstring& a, const std::wstring& b) {
    std::wstring x = sys::AsciiLower(a), y = sys::AsciiLower(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i)
        for (size_t j = 1; j <= y.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] != y[j - 1])});
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[x.size()][y.size()];
}

// The known key a misspelt one was most likely meant to be; empty when none is near.
std::wstring NearestKey(const std::wstring& key, const std::vector<std::wstring>& known) {
    std::wstring best;
    size_t bestDistance = key.size() >= 6 ? 2 : 1;
    for (const std::wstring& k : known) {
        size_t d = Distance(key, k);
        if (d <= bestDistance && (best.empty() || d < Distance(key, best))) best = k;
    }
    return best;
}

bool IsKnown(const std::wstring& key, const std::vector<std::wstring>& known) {
    for (const std::wstring& k : known)
        if (sys::EqualsNoCase(k, key)) return true;
    return false;
}

struct Checker {
    const catalog::IniDoc& doc;
    int problems = 0;

    void Say(const std::wstring& section, const std::wstring& key, const std::wstring& problem) {
        Problem(section, key, problem);
        ++problems;
    }

    void CheckEncoding() {
        if (doc.encoding == catalog::IniEncoding::Utf8) return;
        std::string_view bytes = doc.bytes;
        if (!bytes.empty() &&
            !MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0))
            Say(L"文件", L"编码", L"既不是有效的 UTF-8 也不是有效的 GBK 文本,部分文字会显示为乱码");
    }

    // Repeated sections and keys: the program reads the first only.
    void CheckRepeats() {
        std::set<std::string> sections;
        for (const catalog::IniSection& s : doc.sections) {
            std::wstring name = Decoded(doc, s.name);
            if (!sections.insert(catalog::FoldIniName(doc.Text(s.name), doc.encoding)).second)
                Say(name, L"-", L"重复的节,程序只读第一个同名的节");
            std::set<std::string> keys;
            for (uint32_t i = s.header + 1; i < s.end; ++i) {
                const catalog::IniLine& line = doc.lines[i];
                if (line.kind != catalog::IniLineKind::Entry) continue;
                std::wstring key = Decoded(doc, line.name);
                if (!line.hasEquals) {
                    Say(name, key, L"这一行没有 \"=\",程序不读它");
                    continue;
                }
                if (!keys.insert(catalog::FoldIniName(doc.Text(line.name), doc.encoding)).second)
                    Say(name, key, L"重复的键,程序只读第一个");
                else if (line.value.end - line.value.begin > kMaxValueCharacters &&
                         Decoded(doc, line.value).size() > kMaxValueCharacters)
                    Say(name, key, L"值长于 10239 个字符,程序只读前 10239 个");
            }
        }
    }

    void CheckConfig() {
        std::wstring state = catalog::ReadValueIn(doc, L"Config", L"state");
        if (sys::Trim(state).empty())
            Say(L"Config", L"state", L"缺少 state:没有 state=1,程序只会显示“获取系统列表失败”");
        else if (state != L"1" && state != L"0" && state != L"2")
            Say(L"Config", L"state", L"值 " + state + L" 无效:1 正常,0 维护中,2 已下架");
    }

    std::vector<std::wstring> Categories() {
        std::vector<std::wstring> names;
        const catalog::IniSection* type = doc.FindSection("Type");
        if (!type) return names;
        for (uint32_t i = type->header + 1; i < type->end; ++i) {
            const catalog::IniLine& line = doc.lines[i];
            if (line.kind == catalog::IniLineKind::Entry)
                names.push_back(line.hasEquals ? Decoded(doc, line.value) : Decoded(doc, line.name));
        }
        if (names.empty()) Say(L"Type", L"-", L"没有分类:分类树是空的");
        return names;
    }

    void CheckItem(const catalog::IniSection& section, const std::vector<std::wstring>& categories,
                   const std::vector<std::wstring>& known) {
        std::wstring title = Decoded(doc, section.name);
        auto read = [&](const wchar_t* key) { return Read(doc, section, key); };
        for (uint32_t i = section.header + 1; i < section.end; ++i) {
            const catalog::IniLine& line = doc.lines[i];
            if (line.kind != catalog::IniLineKind::Entry || !line.hasEquals) continue;
            std::wstring key = Decoded(doc, line.name);
            if (IsKnown(key, known)) continue;
            std::wstring meant = NearestKey(key, known);
            Say(title, key,
                meant.empty() ? L"未知的键,程序不读它" : L"未知的键,程序不读它;是否应为 " + meant + L"?");
        }

        std::wstring type = read(L"Type");
        if (!categories.empty()) {
            if (sys::Trim(type).empty()) {
                Say(title, L"Type", L"缺少 Type:此项不会出现在任何分类里");
            } else if (std::none_of(categories.begin(), categories.end(),
                                    [&](const std::wstring& c) { return sys::EqualsNoCase(c, type); })) {
                Say(title, L"Type", L"分类“" + type + L"”不在 [Type] 里:此项不会显示");
            }
        }

        bool downloadable = false;
        for (const wchar_t* base : kAddressKeys) {
            bool baseThere = !sys::Trim(read(base)).empty();
            for (int n = 1; n <= 9; ++n) {
                std::wstring key =
                    n == 1 ? std::wstring(base) : std::wstring(base) + L"_" + std::to_wstring(n);
                std::wstring url = read(key.c_str());
                if (sys::Trim(url).empty()) continue;
                if (n == 1) downloadable = true;
                if (!download::IsAcceptableAddress(url))
                    Say(title, key, L"不是 http、https 或 ftp 地址,程序不会下载它");
                else if (n > 1 && !baseThere)
                    Say(title, key, std::wstring(L"没有 ") + base + L",这个备用地址不会被用到");
            }
        }
        if (downloadable) {
            std::wstring file = read(L"File");
            if (sys::Trim(file).empty())
                Say(title, L"File", L"缺少 File:没有保存的文件名,无法下载");
            else if (!download::IsConfinedFileValue(file))
                Say(title, L"File", download::kUnsafeFileCause + std::wstring(L",程序会拒绝下载"));
        }
        download::ExpectedHash expected;
        if (!download::ParseExpectedHash(read(L"SHA256"), L"", expected))
            Say(title, L"SHA256", L"不是 64 位十六进制数字,程序会拒绝下载此项");
        if (!download::ParseExpectedHash(L"", read(L"MD5"), expected))
            Say(title, L"MD5", L"不是 32 位十六进制数字,程序会拒绝下载此项");
        catalog::InstalledPattern installed;
        if (!sys::IsBlank(read(L"Installed")) && !catalog::ParseInstalled(read(L"Installed"), installed))
            Say(title, L"Installed",
                L"既不是卸载项的键名,也不是 name: 加显示名称(只可在末尾有一个 *),程序不会显示此项是否已安装");
        std::wstring icon = sys::Trim(read(L"Icon"));
        if (!icon.empty() && catalog::BuiltInPictureFor(icon) == catalog::BuiltInPicture::Default)
            Say(title, L"Icon", L"“" + icon + L"”不是内置图片(7、XP、10、11、Info),将显示默认图片");
        std::wstring picture = sys::Trim(read(L"ICONUrl"));
        if (icon.empty() && !picture.empty()) {
            if (!download::IsAcceptableAddress(picture) || sys::StartsWithNoCase(picture, L"sftp://"))
                Say(title, L"ICONUrl", L"不是 http、https 或 ftp 地址,将显示默认图片");
            else if (catalog::IconFilePath(L"C:", title).empty())
                Say(title, L"ICONUrl", L"标题不能用作文件名,图片不会保存");
        }
    }

    // What the servers say of each address: there, and as large as Bit says.
    void CheckOnline(const catalog::IniSection& section) {
        std::wstring title = Decoded(doc, section.name);
        bool bitChecked = false;
        for (const wchar_t* base : kAddressKeys) {
            for (int n = 1; n <= 9; ++n) {
                std::wstring key =
                    n == 1 ? std::wstring(base) : std::wstring(base) + L"_" + std::to_wstring(n);
                std::wstring url = sys::Trim(Read(doc, section, key.c_str()));
                if (url.empty() || !download::IsAcceptableAddress(url)) continue;
                if (!sys::StartsWithNoCase(url, L"http")) continue;  // HEAD is an HTTP request
                catalog::HttpHeadAnswer answer = catalog::HttpHead(url);
                if (answer.status == 0) {
                    Say(title, key, L"无法连接到服务器");
                } else if (answer.status < 200 || answer.status > 299) {
                    Say(title, key, L"服务器返回状态码 " + std::to_wstring(answer.status));
                } else if (!bitChecked && answer.length) {
                    bitChecked = true;
                    std::wstring bit = sys::Trim(Read(doc, section, L"Bit"));
                    std::wstring real = download::SizeText(answer.length);
                    if (!sys::EqualsNoCase(bit, real))
                        Say(title, L"Bit",
                            L"写的是“" + bit + L"”,服务器上的文件是 " + real + L"(" +
                                std::to_wstring(answer.length) + L" 字节)");
                }
            }
        }
    }

    void CheckSignature(const std::wstring& where, const std::wstring& brandingPath) {
        std::string record = sys::ReadFileBytes(brandingPath, 64 * 1024);
        std::wstring key =
            sys::Trim(catalog::ReadValueIn(catalog::ParseIni(record), L"Branding", L"CatalogKey"));
        if (key.empty()) {
            Say(L"Branding", L"CatalogKey", L"品牌文件 " + brandingPath + L" 里没有 CatalogKey");
            return;
        }
        std::string signature;  // none when it cannot be read: the program says so too
        ReadSource(where + L".sig", signature);
        std::wstring problem = catalog::CatalogSignatureProblem(key, doc.bytes, signature);
        if (!problem.empty()) Say(L"签名", where + L".sig", problem);
        std::string print = catalog::CatalogKeyFingerprint(std::string(key.begin(), key.end()));
        Err(L"公钥指纹(SHA-256): " + std::wstring(print.begin(), print.end()));
        std::wstring serial = sys::Trim(catalog::ReadValueIn(doc, L"Config", L"Serial"));
        if (serial.empty())
            Say(L"Config", L"Serial", L"缺少 Serial:用 kqcatalog sign 签名时会加上");
        else if (serial.find_first_not_of(L"0123456789") != std::wstring::npos)
            Say(L"Config", L"Serial", L"值 " + serial + L" 不是正整数");
        else
            Err(L"Serial: " + serial);
    }
};

}  // namespace

int Check(const Arguments& args) {
    std::wstring where, brandingPath;
    bool online = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--help") {
            Out(kHelp);
            return kDone;
        } else if (args[i] == L"--key" && i + 1 < args.size()) {
            brandingPath = args[++i];
        } else if (args[i] == L"--online") {
            online = true;
        } else if (where.empty() && args[i].rfind(L"--", 0) != 0) {
            where = args[i];
        } else {
            Err(kHelp);
            return kUsage;
        }
    }
    if (where.empty()) {
        Err(kHelp);
        return kUsage;
    }
    std::string bytes;
    bool tooLarge = false;
    std::wstring unread = ReadSource(where, bytes, &tooLarge);
    if (tooLarge) {
        Problem(L"文件", L"大小", unread);
        return kProblems;
    }
    if (!unread.empty()) {
        Err(L"无法读取目录:" + unread);
        return kUsage;
    }
    if (!brandingPath.empty() && !sys::FileExists(brandingPath)) {
        Err(L"找不到品牌文件 " + brandingPath);
        return kUsage;
    }
    catalog::IniDoc doc = catalog::ParseIni(std::move(bytes));
    Checker checker{doc};
    checker.CheckEncoding();
    checker.CheckRepeats();
    checker.CheckConfig();
    std::vector<std::wstring> categories = checker.Categories();
    std::vector<std::wstring> known = ItemKeys();
    std::vector<const catalog::IniSection*> items = ItemSections(doc);
    for (const catalog::IniSection* item : items) checker.CheckItem(*item, categories, known);
    if (!brandingPath.empty()) checker.CheckSignature(where, brandingPath);
    if (online)
        for (const catalog::IniSection* item : items) checker.CheckOnline(*item);
    std::wstring encoding = doc.encoding == catalog::IniEncoding::Gbk ? L"GBK"
                            : doc.byteOrderMark                       ? L"UTF-8(带 BOM)"
                                                                      : L"UTF-8";
    Err(where + L": " + encoding + L",分类 " + std::to_wstring(categories.size()) + L" 个,条目 " +
        std::to_wstring(items.size()) + L" 个,问题 " + std::to_wstring(checker.problems) + L" 个");
    return checker.problems ? kProblems : kDone;
}

}  // namespace tool
