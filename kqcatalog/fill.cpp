// kqcatalog fill: SHA256= and Bit= of every downloadable item, from the file itself.
// Only those lines change: the edits splice the catalog's own bytes.
#include "catalog/ini_edit.h"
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
    L"用法: kqcatalog fill <目录文件> [--files <文件夹>]\r\n"
    L"为每个可下载的条目写入 SHA256= 和 Bit=,取自文件本身:从它的下载地址下载,\r\n"
    L"或用 --files 时读 <文件夹>\\<File>。目录的其他字节(顺序、注释、编码、换行)保持不变。\r\n"
    L"退出码: 0 全部写入, 1 有条目无法写入, 2 用法错误或无法读写目录";

// The file of an item: from the folder, or from each of its address keys, which must
// all give the same bytes (one digest checks whichever the program picks).
std::wstring MeasureItem(const catalog::IniDoc& doc, const catalog::IniSection& section,
                         const std::wstring& folder, Measured& out) {
    if (!folder.empty()) {
        std::wstring file = Read(doc, section, L"File");
        if (sys::Trim(file).empty()) return L"缺少 File";
        if (!download::IsConfinedFileValue(file)) return download::kUnsafeFileCause;
        return MeasureFile(download::TargetPath(folder, sys::Trim(file)), out);
    }
    std::wstring first;
    for (const wchar_t* key : kAddressKeys) {
        std::wstring url = sys::Trim(Read(doc, section, key));
        if (url.empty()) continue;
        Err(L"正在下载 " + url);
        Measured measured;
        std::wstring failed = MeasureAddress(url, measured);
        if (!failed.empty()) return std::wstring(key) + L" " + failed;
        if (!first.empty() && measured.sha256 != out.sha256)
            return std::wstring(key) + L" 与 " + first + L" 的文件不同,一个 SHA256 无法同时校验二者";
        if (first.empty()) first = key;
        out = measured;
    }
    return {};
}

bool HasAddress(const catalog::IniDoc& doc, const catalog::IniSection& section) {
    for (const wchar_t* key : kAddressKeys)
        if (!sys::Trim(Read(doc, section, key)).empty()) return true;
    return false;
}

}  // namespace

int Fill(const Arguments& args) {
    std::wstring path, folder;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--help") {
            Out(kHelp);
            return kDone;
        } else if (args[i] == L"--files" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (path.empty() && args[i].rfind(L"--", 0) != 0) {
            path = args[i];
        } else {
            Err(kHelp);
            return kUsage;
        }
    }
    if (path.empty()) {
        Err(kHelp);
        return kUsage;
    }
    std::string bytes;
    if (!ReadCatalogFile(path, bytes)) return kUsage;
    catalog::IniDoc doc = catalog::ParseIni(bytes);
    std::vector<std::string> names;  // each edit makes a new parse: items are found again by name
    for (const catalog::IniSection* item : ItemSections(doc)) names.emplace_back(doc.Text(item->name));
    int failed = 0;
    for (const std::string& name : names) {
        const catalog::IniSection* section = doc.FindSection(name);
        if (!HasAddress(doc, *section)) continue;
        std::wstring title = Decoded(doc, section->name);
        Measured measured;
        std::wstring problem = MeasureItem(doc, *section, folder, measured);
        if (!problem.empty()) {
            Problem(title, L"SHA256", problem);
            ++failed;
            continue;
        }
        std::wstring bit = download::SizeText(measured.bytes);
        doc = catalog::ParseIni(catalog::IniSetEntry(doc, name, "SHA256", measured.sha256));
        doc = catalog::ParseIni(catalog::IniSetEntry(doc, name, "Bit", std::string(bit.begin(), bit.end())));
        Out(title + L": SHA256=" + std::wstring(measured.sha256.begin(), measured.sha256.end()) + L" Bit=" +
            bit);
    }
    if (doc.bytes != bytes) {
        std::wstring unwritten = WriteWhole(path, doc.bytes);
        if (!unwritten.empty()) {
            Err(unwritten);
            return kUsage;
        }
    }
    return failed ? kProblems : kDone;
}

}  // namespace tool
