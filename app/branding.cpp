/*
 * Reads, checks and embeds the branding record. ReadBrandingRecord prefers the record bytes
 * carried inside the program and falls back to branding.ini in the program's directory; RecordFrom
 * maps the [Branding] values onto a BrandingRecord. BrandingRecordProblem parses a candidate
 * record and checks its section and, when one is given, its catalog key. WriteBrandedCopy checks
 * the record first. It then copies the program to a ".part" file, embeds the record there as a
 * resource and only then renames that file onto the output path.
 */
#include "app/branding.h"

#include <windows.h>

#include "catalog/catalog_key.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"
#include "res/resource_ids.h"
#include "sys/file_bytes.h"
#include "sys/file_names.h"
#include "sys/text.h"

namespace app {

namespace {

// A branding record is a few lines; a larger file is not one.
const size_t kMaxRecordBytes = 64 * 1024;

// Marks the record present whenever a document was parsed, even if all three values are empty; the
// embedded flag is left to the caller.
BrandingRecord RecordFrom(const catalog::IniDoc& doc) {
    BrandingRecord record;
    record.present = true;
    record.caption = catalog::ReadValueIn(doc, L"Branding", L"Caption");
    record.catalogAddress = catalog::ReadValueIn(doc, L"Branding", L"CatalogAddress");
    record.catalogKey = catalog::ReadValueIn(doc, L"Branding", L"CatalogKey");
    return record;
}

// Passing FALSE keeps the file's existing resources; the record is added as raw data under
// IDR_BRANDING with the neutral language.
bool Embed(const std::wstring& file, const std::string& record) {
    HANDLE update = BeginUpdateResourceW(file.c_str(), FALSE);
    if (!update) return false;
    bool added = UpdateResourceW(update, MAKEINTRESOURCEW(10) /* RT_RCDATA */, MAKEINTRESOURCEW(IDR_BRANDING),
                                 MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<char*>(record.data()),
                                 DWORD(record.size())) != FALSE;
    // A failed UpdateResourceW makes EndUpdateResourceW discard the change; true only when both
    // the add and the commit succeed.
    return EndUpdateResourceW(update, !added) != FALSE && added;
}

}  // namespace

std::wstring BrandingRecordProblem(const std::string& bytes) {
    catalog::IniDoc doc = catalog::ParseIni(bytes);
    if (!doc.FindSection("Branding")) return L"品牌文件里没有 [Branding] 一节";
    BrandingRecord record = RecordFrom(doc);
    // A blank CatalogKey is no problem: such a record can serve without a key.
    if (sys::Trim(record.catalogKey).empty()) return {};
    std::string key;
    // Each non-ASCII character becomes '?', so the narrow text keeps one byte per character; for
    // example "AB" followed by an accented letter becomes "AB?", and ParseCatalogKey then judges
    // it.
    for (wchar_t c : sys::Trim(record.catalogKey)) key += c < 0x80 ? char(c) : '?';
    catalog::RsaPublicKey parsed;
    // The parsed key is thrown away; only the message matters, and it is empty when the key is
    // usable.
    return catalog::ParseCatalogKey(key, parsed);
}

BrandingRecord ReadBrandingRecord(const std::wstring& programDirectory, const std::string& embedded) {
    // Non-empty embedded bytes win even when a branding.ini also sits beside the program.
    if (!embedded.empty()) {
        BrandingRecord record = RecordFrom(catalog::ParseIni(embedded));
        record.embedded = true;
        return record;
    }
    std::wstring file = sys::JoinPath(programDirectory, L"branding.ini");
    // A missing file gives a default-constructed record.
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
    return RecordFrom(catalog::ParseIni(sys::ReadFileBytes(file, kMaxRecordBytes)));
}

std::wstring WriteBrandedCopy(const std::wstring& recordPath, const std::wstring& program,
                              const std::wstring& out) {
    // A blank output path is rejected before anything is read.
    if (sys::Trim(out).empty()) return L"请用 /out:<新程序的路径> 指出品牌版写到哪里";
    std::string record = sys::ReadFileBytes(recordPath, kMaxRecordBytes);
    if (record.empty()) return L"读不到品牌文件(或它是空的、大于 64 KB):" + recordPath;
    std::wstring problem = BrandingRecordProblem(record);
    if (!problem.empty()) return problem;
    // Written under a fresh name first: a failed copy leaves nothing that looks branded.
    std::wstring partial = out + L".part";
    // FALSE lets the copy overwrite a ".part" left from an earlier try.
    if (!CopyFileW(program.c_str(), partial.c_str(), FALSE))
        return L"无法写入 " + partial + L"(错误 " + std::to_wstring(GetLastError()) + L")";
    if (!Embed(partial, record) ||
        !MoveFileExW(partial.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The error is saved before DeleteFileW, which may change the last error.
        DWORD error = GetLastError();
        DeleteFileW(partial.c_str());
        return L"无法写入 " + out + L"(错误 " + std::to_wstring(error) + L")";
    }
    return {};
}

}  // namespace app
