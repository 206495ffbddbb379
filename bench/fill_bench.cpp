// kqcatalog fill --files on catalogs of 1000 and 5000 items, each with its own small
// file: the time of each and their ratio (growing with the count, five times the items
// should take about five times as long; exits with 1 beyond eight), then the time of a
// second fill of the 5000, with nothing changed.
//   fill_bench <kqcatalog.exe>
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/wall_clock.h"

namespace {

std::wstring g_tool;

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(h);
    return ok;
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 3, '\0');
    out.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], int(out.size()),
                                   nullptr, nullptr));
    return out;
}

// A folder of n files and a UTF-8 catalog of n items, one file each.
std::wstring Make(const std::wstring& folder, int n) {
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\files").c_str(), nullptr);
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=软件\r\n";
    for (int i = 0; i < n; ++i) {
        std::wstring name = L"setup_" + std::to_wstring(i) + L".exe";
        WriteBytes(folder + L"\\files\\" + name, std::string(4096, char('a' + i % 26)) + std::to_string(i));
        text += L"[软件条目" + std::to_wstring(i) + L"]\r\nType=软件\r\nSoftUrl=https://127.0.0.1/soft/" +
                name + L"\r\nFile=" + name + L"\r\ndescribe=第" + std::to_wstring(i) + L"个软件\r\n\r\n";
    }
    std::wstring catalog = folder + L"\\Softv2.html";
    WriteBytes(catalog, Utf8(text));
    DeleteFileW((catalog + L".fill-record").c_str());
    return catalog;
}

// Seconds the tool takes to fill the catalog from its folder; negative when it fails.
double TimeFill(const std::wstring& catalog, const std::wstring& folder) {
    std::wstring cmd = L"\"" + g_tool + L"\" fill \"" + catalog + L"\" --files \"" + folder + L"\\files\"";
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi = {};
    double start = Seconds();
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return -1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    double took = Seconds() - start;
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(nul);
    return status == 0 ? took : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::printf("usage: fill_bench <kqcatalog.exe>\n");
        return 2;
    }
    g_tool = argv[1];
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring root = std::wstring(temp) + L"kq-fill-bench";
    CreateDirectoryW(root.c_str(), nullptr);
    double times[2] = {};
    const int counts[2] = {1000, 5000};
    for (int i = 0; i < 2; ++i) {
        std::wstring folder = root + L"\\" + std::to_wstring(counts[i]);
        std::wstring catalog = Make(folder, counts[i]);
        times[i] = TimeFill(catalog, folder);
        std::printf("fill --files, %d items: %.2f s\n", counts[i], times[i]);
        if (times[i] < 0) return 1;
    }
    double ratio = times[1] / times[0];
    std::printf("5000 items / 1000 items: %.1fx (at most 8x)\n", ratio);
    std::wstring folder = root + L"\\5000";
    double again = TimeFill(folder + L"\\Softv2.html", folder);
    std::printf("fill again, 5000 items, nothing changed: %.2f s\n", again);
    return ratio <= 8 ? 0 : 1;
}
