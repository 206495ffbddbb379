// kqcatalog verify: every address of every item fetched (or its file read) and held
// against the digest of its address, before users find a wrong one after a whole
// download. Writes nothing.
#include "catalog/address_keys.h"
#include "download/item_hash.h"
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "kqcatalog/report.h"
#include "sys/text.h"

namespace tool {

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog verify <目录文件或地址> [--files <文件夹>] [--json]\r\n"
    L"下载每个有校验值的地址(备用地址也下载),与它的校验值比较(SoftUrl 与 SHA256,x64SoftUrl 与\r\n"
    L"x64SHA256 …),每个不符或无法下载的地址一行。--files 时读文件夹里的文件,如 fill。什么也不写。\r\n"
    L"退出码: 0 全部相符, 1 有地址不符或无法读取, 2 用法错误或无法读取目录";

}  // namespace

int Verify(const Arguments& args) {
    std::wstring where, folder;
    bool json = false;
    // When ReadOptions yields an exit code, it is returned as is. Otherwise --files fills folder
    // and the plain argument fills where.
    if (auto end = ReadOptions(args, {{L"--files", nullptr, &folder}, {L"--json", &json}}, kHelp, where))
        return *end;
    if (where.empty()) return Unusable(kHelp, L"没有给出目录文件或地址");
    std::string bytes;
    // A non-empty result is the reason the catalog could not be read. That case returns kUsage,
    // not kProblems.
    std::wstring unread = ReadSource(where, bytes);
    if (!unread.empty()) {
        Err(L"无法读取目录:" + unread);
        return kUsage;
    }
    catalog::IniDoc doc = catalog::ParseIni(std::move(bytes));
    // Built from the parsed bytes, so KeyLine can name each key's line in the findings.
    LineNumbers lines(doc.bytes);
    Report report(json);
    unsigned long long checked = 0;
    for (const catalog::IniSection* section : ItemSections(doc)) {
        std::wstring title = Decoded(doc, section->name);
        for (const catalog::AddressKey& k : catalog::kAddressKeys) {
            std::vector<Address> addresses = AddressesOf(doc, *section, k.address);
            download::ExpectedHash expected;
            // A pair is skipped when it has no address, its digest text does not parse, or the
            // parsed digest has no SHA-256 value.
            if (addresses.empty() ||
                !download::ParseExpectedHash(Read(doc, *section, k.digest), L"", expected) ||
                expected.sha256.empty())
                continue;
            if (!folder.empty()) {  // the backups serve the same file: one on the disk for all
                std::wstring why, path = FolderFileOf(doc, *section, k.address, folder, why);
                // All the backup addresses collapse into one entry under the main key. Its url
                // holds the local path, so that file is measured only once.
                addresses = {{k.address, path}};
                if (path.empty()) {
                    report.Add(title, k.address, why, KeyLine(doc, lines, *section, k.address));
                    continue;
                }
            }
            for (const Address& a : addresses) {
                // Each backup address has its own key, so a finding points at that key's line
                // rather than at the main one.
                unsigned line = KeyLine(doc, lines, *section, a.key.c_str());
                Err(L"正在读取 " + a.url);
                Measured file;
                std::wstring failed = folder.empty() ? MeasureAddress(a.url, file) : MeasureFile(a.url, file);
                // Counted whether or not reading succeeds, so checked is the number of addresses
                // tried.
                ++checked;
                // A failed read is reported with its reason. Otherwise both SHA-256 values are
                // compared exactly as stored.
                if (!failed.empty())
                    report.Add(title, a.key, failed, line);
                else if (file.sha256 != expected.sha256)
                    report.Add(title, a.key,
                               L"文件的 SHA-256 是 " + std::wstring(file.sha256.begin(), file.sha256.end()) +
                                   L",与 " + k.digest + L" 不符",
                               line);
            }
        }
    }
    report.Print({{"file", JsonText(where)}, {"checked", JsonNumber(checked)}});
    Err(where + L": 读取了 " + std::to_wstring(checked) + L" 个地址的文件,问题 " +
        std::to_wstring(report.Findings().size()) + L" 个");
    // Any finding, including an address that could not be read, gives kProblems.
    return report.Findings().empty() ? kDone : kProblems;
}

}  // namespace tool
