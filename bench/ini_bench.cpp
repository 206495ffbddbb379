// Times what the item list does to populate a category from a large catalog: the
// section names once, then for each section the values a row needs. Once through our
// reader and once through the Windows profile functions, on the same GBK file; then
// as the item list reads it, through one snapshot of the kept parse per population
// (exits with 1 when that takes 30 ms or more).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "sys/gbk.h"
#include "sys/text.h"
#include "catalog/ini_file.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"

#include "bench/wall_clock.h"

namespace {

const int kItems = 5000;
const wchar_t* const kKeys[] = {L"Type",    L"SoftUrl",  L"x64SoftUrl", L"x86SoftUrl", L"NT5SoftUrl", L"Icon",
                                L"ICONUrl", L"describe", L"describe1",  L"Time",       L"Bit"};

std::wstring MakeCatalog() {
    std::wstring text = L"[Config]\r\nstate=1\r\nPASS=\r\n[Type]\r\n";
    for (int c = 0; c < 20; ++c) text += std::to_wstring(c) + L"=分类" + std::to_wstring(c) + L"\r\n";
    for (int i = 0; i < kItems; ++i) {
        std::wstring n = std::to_wstring(i);
        text += L"[软件条目" + n + L" 专业版]\r\n";
        text += L"Type=分类" + std::to_wstring(i % 20) + L"\r\n";
        if (i % 3) text += L"SoftUrl=https://127.0.0.1/soft/" + n + L"/setup.exe\r\n";
        text += L"x64SoftUrl=https://127.0.0.1/soft/" + n + L"/setup_x64.exe\r\n";
        text += L"Icon=" + std::wstring(i % 4 ? L"" : L"XP") + L"\r\n";
        text += L"ICONUrl=https://127.0.0.1/icons/" + n + L".png\r\n";
        text += L"describe=这是第" + n + L"个软件的简短说明，用于列表的第一行显示\r\n";
        text += L"Time=2024-05-" + std::to_wstring(1 + i % 28) + L"\r\n";
        text += L"Bit=" + std::to_wstring(10 + i % 900) + L"MB\r\n";
        text += L"File=setup_" + n + L".exe\r\n";
        text += L"parameter=/S\r\n\r\n";
    }
    return text;
}

// Reads every key of every item; answers the characters read, to check both agree.
size_t PopulateOurs(const std::wstring& file) {
    catalog::IniReader ini;
    std::vector<std::wstring> names;
    ini.GetSectionNames(file, names);
    size_t chars = 0;
    for (auto& name : names)
        for (const wchar_t* key : kKeys) chars += catalog::ReadValue(file, name, key).size();
    return chars;
}

// As the item list populates: one look at the file, then every value from that parse.
size_t PopulateFromSnapshot(const std::wstring& file) {
    catalog::IniSnapshot catalog(file);
    size_t chars = 0;
    for (auto& name : catalog.SectionNames())
        for (const wchar_t* key : kKeys) chars += catalog.Value(name, key).size();
    return chars;
}

size_t PopulateProfile(const std::wstring& file) {
    std::vector<wchar_t> block(1 << 20);
    DWORD n = GetPrivateProfileSectionNamesW(block.data(), (DWORD)block.size(), file.c_str());
    size_t chars = 0;
    wchar_t value[10240];
    for (auto& name : catalog::SplitIniBlock(std::wstring_view(block.data(), n)))
        for (const wchar_t* key : kKeys)
            chars += GetPrivateProfileStringW(name.c_str(), key, L"", value, 10240, file.c_str());
    return chars;
}

// Memory the process has committed now.
size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// A hostile catalog: a valid one followed by 32 MiB of empty lines. Its parse should
// cost little more than its bytes; prints the time and the memory the parse holds.
// Answers false when the parse ran out of memory or lost the catalog.
bool ParseNewlineCatalog() {
    const size_t kNewlines = 32u << 20;
    std::string bytes = "[Config]\r\nstate=1\r\n" + std::string(kNewlines, '\n') + "[Type]\r\n1=A\r\n";
    size_t before = CommittedBytes();
    double t0 = Seconds();
    try {
        catalog::IniDoc doc = catalog::ParseIni(bytes);  // a copy: the text is counted once more
        double parse = Seconds() - t0;
        size_t held = CommittedBytes() - before;
        bool whole = doc.sections.size() == 2 && doc.FindSection("Type");
        printf("32 MiB of empty lines: parsed in %.1f ms, holding %.1f MiB (%.1f MiB of it the text)%s\n",
               parse * 1000, held / 1048576.0, doc.bytes.size() / 1048576.0, whole ? "" : "  CATALOG LOST");
        return whole;
    } catch (const std::bad_alloc&) {
        printf("32 MiB of empty lines: out of memory after %.1f ms\n", (Seconds() - t0) * 1000);
        return false;
    }
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"kq_ini_bench_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring file = dir + L"\\dir.dll";
    std::string bytes = sys::ToGbk(MakeCatalog());
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(h);
    printf("catalog: %d items, %u bytes, %d reads per population\n", kItems, (unsigned)bytes.size(),
           (kItems + 2) * (int)(sizeof kKeys / sizeof *kKeys));

    double t0 = Seconds();
    size_t oursChars = PopulateOurs(file);
    double oursFirst = Seconds() - t0;
    const int kRounds = 5;
    t0 = Seconds();
    for (int i = 0; i < kRounds; ++i) PopulateOurs(file);
    double oursKept = (Seconds() - t0) / kRounds;
    t0 = Seconds();
    size_t snapshotChars = 0;
    for (int i = 0; i < kRounds; ++i) snapshotChars = PopulateFromSnapshot(file);
    double snapshot = (Seconds() - t0) / kRounds;

    t0 = Seconds();
    size_t profileChars = PopulateProfile(file);
    double profileFirst = Seconds() - t0;
    t0 = Seconds();
    PopulateProfile(file);
    double profileAgain = Seconds() - t0;

    // What converting every value to UTF-16 once per parse would cost, against the
    // on-demand conversion that the reader does.
    t0 = Seconds();
    catalog::IniDoc doc = catalog::ParseIni(bytes);
    double parse = Seconds() - t0;
    t0 = Seconds();
    size_t converted = 0;
    for (auto& line : doc.lines)
        if (line.kind == catalog::IniLineKind::Entry)
            converted += catalog::DecodeIni(doc.Text(line.value), doc.encoding).size();
    double convertAll = Seconds() - t0;

    // The floor under each read: the one look at the file that tells whether it changed.
    t0 = Seconds();
    WIN32_FILE_ATTRIBUTE_DATA info;
    for (int i = 0; i < (kItems + 2) * (int)(sizeof kKeys / sizeof *kKeys); ++i)
        GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &info);
    double stats = Seconds() - t0;

    printf("ours, first population (file read and parsed): %8.1f ms\n", oursFirst * 1000);
    printf("ours, population from the kept parse:           %8.1f ms (average of %d)\n", oursKept * 1000,
           kRounds);
    printf("ours, one snapshot per population (kept parse): %8.1f ms (average of %d; goal < 30)\n",
           snapshot * 1000, kRounds);
    printf("profile functions, first population:            %8.1f ms\n", profileFirst * 1000);
    printf("profile functions, second population:           %8.1f ms\n", profileAgain * 1000);
    printf("ratio profile/ours: first %.1fx, kept %.1fx\n", profileFirst / oursFirst,
           profileAgain / oursKept);
    printf("parse alone: %.1f ms; converting all %u value characters at parse would add %.1f ms\n",
           parse * 1000, (unsigned)converted, convertAll * 1000);
    printf("one GetFileAttributesExW per read alone takes %.1f ms\n", stats * 1000);
    printf("characters read: ours %u, profile functions %u%s\n", (unsigned)oursChars, (unsigned)profileChars,
           oursChars == profileChars ? "" : "  MISMATCH");

    DeleteFileW(file.c_str());
    RemoveDirectoryW(dir.c_str());
    bool parsed = ParseNewlineCatalog();
    bool ok = parsed && oursChars == profileChars && snapshotChars == oursChars && oursFirst < profileFirst &&
              oursKept < profileAgain && snapshot < 0.030;
    return ok ? 0 : 1;
}
