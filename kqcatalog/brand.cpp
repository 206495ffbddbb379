// kqcatalog brand: what the program's /brand: does, with its reasons on the console,
// so a script learns them from the exit status and standard error.
#include <windows.h>

#include "app/branding.h"
#include "catalog/catalog_key.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "sys/file_bytes.h"
#include "sys/text.h"

namespace tool {

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog brand <branding.ini> <KorvelQuillbox.exe> <品牌版.exe>\r\n"
    L"把品牌文件放进程序的副本,与程序的 /brand: 相同,但原因写在控制台上,不弹出窗口。\r\n"
    L"退出码: 0 已写入, 1 品牌文件不能用, 2 用法错误或无法读写";

}  // namespace

// The checks run in a fixed order: arguments, the branding file's bytes, its content, whether the
// program exists, then the write. The first failure decides the exit status. A record that cannot
// be used gives kProblems (1). A missing or unreadable file, or a failed write, gives kUsage (2).
int Brand(const Arguments& args) {
    if (args.size() == 1 && args[0] == L"--help") {
        Out(kHelp);
        return kDone;
    }
    // An argument that looks like an option, or any argument after the third, is reported as
    // unknown before the count is checked. So "a b c d" names "d" instead of saying that three
    // arguments are needed.
    for (const std::wstring& arg : args)
        if (arg.rfind(L"--", 0) == 0 || &arg - &args[0] >= 3) return UnknownArgument(kHelp, arg);
    if (args.size() != 3) return Unusable(kHelp, L"需要三个参数:品牌文件、程序、新程序");
    const std::wstring &recordPath = args[0], &program = args[1], &out = args[2];
    // A file over 64 KB reads back empty here, the same as a missing or empty one, so one message
    // covers all three.
    std::string record = sys::ReadFileBytes(recordPath, 64 * 1024);
    if (record.empty()) {
        Err(L"读不到品牌文件(或它是空的、大于 64 KB):" + recordPath);
        return kUsage;
    }
    std::wstring problem = app::BrandingRecordProblem(record);
    if (!problem.empty()) {
        Err(recordPath + L": " + problem);
        return kProblems;
    }
    if (!sys::FileExists(program)) {
        Err(L"找不到程序 " + program);
        return kUsage;
    }
    problem = app::WriteBrandedCopy(recordPath, program, out);
    if (!problem.empty()) {
        Err(problem);
        return kUsage;
    }
    // The record is parsed again only to echo its caption and, when it has a key, the key's
    // fingerprint once the copy is written.
    catalog::IniDoc doc = catalog::ParseIni(record);
    std::wstring caption = catalog::ReadValueIn(doc, L"Branding", L"Caption");
    std::wstring key = sys::Trim(catalog::ReadValueIn(doc, L"Branding", L"CatalogKey"));
    Out(L"已写入 " + out);
    Out(L"Caption=" + caption);
    if (!key.empty()) {
        // The key is narrowed to bytes one character at a time before its fingerprint is taken.
        std::string print = catalog::CatalogKeyFingerprint(std::string(key.begin(), key.end()));
        Out(L"公钥指纹(SHA-256): " + std::wstring(print.begin(), print.end()));
    }
    return kDone;
}

}  // namespace tool
