// kqcatalog fill: the digest of each address of every downloadable item (SHA256= for
// SoftUrl, x64SHA256= for x64SoftUrl ...), Bit= and, where the item has none, Version=
// from the file's version resource, from the files themselves. Only those lines change:
// the edits splice the catalog's own bytes, all in one pass.
#include <windows.h>

#include <algorithm>
#include <map>

#include "catalog/address_keys.h"
#include "catalog/http_get.h"
#include "catalog/ini_edit.h"
#include "download/messages.h"
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "kqcatalog/report.h"
#include "sys/file_bytes.h"
#include "sys/text.h"

namespace tool {

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog fill <目录文件> [--files <文件夹>] [--only <条目>] [--dry-run] [--json]\r\n"
    L"为每个可下载条目的每个地址写入它的校验值(SoftUrl 写 SHA256=,x64SoftUrl 写 x64SHA256=,\r\n"
    L"x86SoftUrl 写 x86SHA256=,NT5SoftUrl 写 NT5SHA256=;备用地址与它的地址共用)和 Bit=,取自文件本身;\r\n"
    L"条目没有 Version 而文件有版本信息时,也写入 Version=(已有的 Version 保持不变):\r\n"
    L"从地址下载,或用 --files 时读文件夹里的文件(只有一个地址键的条目读 <文件夹>\\<File>,\r\n"
    L"有几个地址键的条目读各地址末尾的文件名)。只处理缺少校验值的地址,以及文件自上次 fill 以来\r\n"
    L"大小或时间变了的地址(记录在 <目录文件>.fill-record)。\r\n"
    L"  --only <条目>  只处理这个条目,无论是否变了\r\n"
    L"  --dry-run      只列出会处理哪些地址,不下载也不写入\r\n"
    L"  --json         结果写成一个 JSON 对象\r\n"
    L"目录的其他字节(顺序、注释、编码、换行)保持不变。\r\n"
    L"退出码: 0 全部写入, 1 有地址无法写入或修改会改变编码, 2 用法错误或无法读写目录";

// What fill knew of a file when it measured it: its size and date then, and its digest.
struct Recorded {
    unsigned long long bytes = 0;
    long long date = 0;
    std::string sha256;
};
using Record = std::map<std::wstring, Recorded>;  // by address or path

std::wstring RecordPath(const std::wstring& catalog) {
    return catalog + L".fill-record";
}

// One line per file: digest, size, date, then the address or path (UTF-8).
Record ReadRecord(const std::wstring& path) {
    Record record;
    std::string bytes = sys::ReadFileBytes(path, 64 * 1024 * 1024);
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        Recorded r;
        char digest[65] = {};
        int used = 0;
        if (sscanf(line.c_str(), "%64s %llu %lld %n", digest, &r.bytes, &r.date, &used) < 3 || used == 0)
            continue;
        r.sha256 = digest;
        record[FromUtf8(line.substr(used))] = r;
    }
    return record;
}

std::string RecordText(const Record& record) {
    std::string text;
    for (const auto& [source, r] : record)
        text += r.sha256 + " " + std::to_string(r.bytes) + " " + std::to_string(r.date) + " " +
                Utf8Of(source) + "\n";
    return text;
}

// The size and date of a file now, from the disk or from the server's HEAD answer; false
// when they cannot be told.
bool Stat(const std::wstring& source, Recorded& now) {
    if (!sys::StartsWithNoCase(source, L"http://") && !sys::StartsWithNoCase(source, L"https://") &&
        !sys::StartsWithNoCase(source, L"ftp://")) {
        WIN32_FILE_ATTRIBUTE_DATA info;
        if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &info)) return false;
        now.bytes = (unsigned long long)info.nFileSizeHigh << 32 | info.nFileSizeLow;
        now.date = (long long)info.ftLastWriteTime.dwHighDateTime << 32 | info.ftLastWriteTime.dwLowDateTime;
        return true;
    }
    if (!sys::StartsWithNoCase(source, L"http")) return false;
    catalog::HttpHeadAnswer answer = catalog::HttpHead(source);
    if (answer.status < 200 || answer.status > 299 || !answer.length) return false;
    now.bytes = answer.length;
    now.date = answer.modified;
    return true;
}

// One address key of an item to fill: where its file is read from.
struct Job {
    std::string section;  // in the file's bytes
    std::wstring title;
    const catalog::AddressKey* key;
    std::wstring source;  // address or path
    unsigned line;
    bool bit;  // this file's size goes to Bit
};

}  // namespace

int Fill(const Arguments& args) {
    std::wstring path, folder, only;
    bool dryRun = false, json = false;
    if (auto end = ReadOptions(args,
                               {{L"--files", nullptr, &folder},
                                {L"--only", nullptr, &only},
                                {L"--dry-run", &dryRun},
                                {L"--json", &json}},
                               kHelp, path))
        return *end;
    if (path.empty()) return Unusable(kHelp, L"没有给出目录文件");
    std::string bytes;
    if (!ReadCatalogFile(path, bytes)) return kUsage;
    catalog::IniDoc doc = catalog::ParseIni(bytes);
    LineNumbers lines(doc.bytes);
    Report report(json);
    Record record = ReadRecord(RecordPath(path));

    std::vector<Job> jobs;
    bool onlyFound = only.empty();
    for (const catalog::IniSection* section : ItemSections(doc)) {
        std::wstring title = Decoded(doc, section->name);
        if (!only.empty() && !sys::EqualsNoCase(sys::Trim(only), title)) continue;
        onlyFound = true;
        bool first = true;
        for (const catalog::AddressKey& k : catalog::kAddressKeys) {
            std::wstring url = sys::Trim(Read(doc, *section, k.address));
            if (url.empty()) continue;
            Job job{std::string(doc.Text(section->name)),    title, &k, url,
                    KeyLine(doc, lines, *section, k.digest), first};
            first = false;
            if (!folder.empty()) {
                std::wstring why;
                job.source = FolderFileOf(doc, *section, k.address, folder, why);
                if (job.source.empty()) {
                    report.Add(title, k.digest, why, job.line);
                    continue;
                }
            }
            jobs.push_back(job);
        }
    }
    if (!onlyFound) return Unusable(kHelp, L"目录里没有条目 " + only);

    std::vector<catalog::IniEntryEdit> edits;
    std::string filled;                                  // JSON of each digest written
    Record measured = only.empty() ? Record() : record;  // what this fill knows when it is done
    for (const Job& job : jobs) {
        const catalog::IniSection* section = doc.FindSection(job.section);
        std::wstring digest = sys::Trim(Read(doc, *section, job.key->digest));
        Recorded now;
        bool known = Stat(job.source, now);
        auto was = record.find(job.source);
        bool unchanged =
            !digest.empty() && only.empty() && known && was != record.end() &&
            was->second.bytes == now.bytes && was->second.date == now.date &&
            sys::EqualsNoCase(digest, std::wstring(was->second.sha256.begin(), was->second.sha256.end()));
        // A digest there of an address whose size and date cannot be told stays as it is.
        if (unchanged || (!digest.empty() && only.empty() && !known)) {
            if (was != record.end()) measured[job.source] = was->second;
            continue;
        }
        Measured file;
        if (dryRun) {
            Err(L"会处理 " + job.title + L" 的 " + job.key->digest + L":" + job.source);
            file.sha256.assign(64, '0');  // the shape of the edits, for the encoding's sake
            file.bytes = now.bytes;
        } else {
            Err(L"正在读取 " + job.source);
            std::wstring failed =
                folder.empty() ? MeasureAddress(job.source, file) : MeasureFile(job.source, file);
            if (!failed.empty()) {
                report.Add(job.title, job.key->digest, std::wstring(job.key->address) + L" " + failed,
                           job.line);
                continue;
            }
            now.sha256 = file.sha256;
            if (!known) now.bytes = file.bytes;
            measured[job.source] = now;
        }
        edits.push_back({job.section, Utf8Of(job.key->digest), file.sha256});
        std::wstring sha(file.sha256.begin(), file.sha256.end()), bit = download::SizeText(file.bytes);
        if (job.bit) edits.push_back({job.section, "Bit", Utf8Of(bit)});
        // The publisher's Version stays: it may be written as the installed copy says it.
        std::wstring version;
        if (job.bit && !file.version.empty()) {
            std::wstring written = sys::Trim(Read(doc, *section, L"Version"));
            bool ascii =
                std::all_of(file.version.begin(), file.version.end(), [](wchar_t c) { return c < 0x80; });
            if (written.empty() && !ascii) {
                Err(job.title + L": 文件的版本“" + file.version + L"”不只是 ASCII 字符,未写入 Version");
            } else if (written.empty()) {
                version = file.version;
                edits.push_back({job.section, "Version", Utf8Of(version)});
            } else if (written != file.version) {
                Err(job.title + L": 文件的版本是 " + file.version + L",目录里的 Version=" + written +
                    L" 保持不变");
            }
        }
        if (!dryRun && !json)
            Out(job.title + L": " + job.key->digest + L"=" + sha + (job.bit ? L" Bit=" + bit : L"") +
                (version.empty() ? L"" : L" Version=" + version));
        filled += std::string(filled.empty() ? "" : ",") + "\n  {\"section\": " + JsonText(job.title) +
                  ", \"key\": " + JsonText(job.key->digest) + ", \"line\": " + JsonNumber(job.line) +
                  (dryRun ? std::string()
                          : ", \"sha256\": \"" + file.sha256 + "\", \"bytes\": " + JsonNumber(file.bytes)) +
                  (version.empty() ? std::string() : ", \"version\": " + JsonText(version)) + "}";
    }
    std::string edited = catalog::IniSetEntries(doc, edits);
    std::wstring changed = EncodingChange(doc, edited);
    if (!changed.empty()) report.Add(L"文件", L"编码", changed, 0);
    report.Print({{"file", JsonText(path)},
                  {"dryRun", dryRun ? "true" : "false"},
                  {"filled", "[" + filled + (filled.empty() ? "]" : "\n]")}});
    if (!changed.empty()) return kProblems;
    if (!dryRun && edited != bytes) {
        std::wstring unwritten = WriteWhole(path, edited);
        if (!unwritten.empty()) {
            Err(unwritten);
            return kUsage;
        }
    }
    if (!dryRun) {
        std::wstring unwritten = WriteWhole(RecordPath(path), RecordText(measured));
        if (!unwritten.empty()) Err(unwritten);
    }
    return report.Findings().empty() ? kDone : kProblems;
}

}  // namespace tool
