// What the client costs while it waits for a download: its own processor time
// during a throttled download of about twenty seconds beside the wall time, and
// the download's time through the client's runner beside the downloader run
// directly on the same file in the same run.
//
//   download_bench.exe SERVER_URL [BYTES [BYTES_PER_SECOND]]
//
// SERVER_URL is tests/server.py's base address (http://127.0.0.1:PORT).
#include <windows.h>
#include <objbase.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "catalog/catalog_loader.h"
#include "download/downloader_command.h"
#include "download/transfer.h"
#include "sys/file_facts.h"
#include "sys/process.h"
#include "sys/program_files.h"

#include "bench/wall_clock.h"
#include "tests/support/program_start.h"

namespace {

const double kCpuShareLimit = 0.02;

// User and kernel time of this process, in seconds.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](FILETIME t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7; };
    return value(kernel) + value(user);
}

// The main window as the program opens it, on a catalog that is not there: the
// loader gives up at once and the window waits, as after a start without network.
HWND OpenMainWindow(const std::wstring& folder) {
    HWND window = app::OpenMainWindowOn(folder + L"\\no-catalog.ini");
    catalog::WaitForLoaderIdle(20000);
    return window;
}

// The downloader alone, with the client's own options, its output thrown away.
bool RunDirectly(const std::wstring& target, const std::wstring& url) {
    download::DownloaderCommand c;
    c.executable = download::DownloaderPath(sys::WorkDirectory());
    c.outputName = target.substr(target.rfind(L'\\') + 1);
    c.url = url;
    c.allocation = L"prealloc";
    c.directory = target.substr(0, target.rfind(L'\\') + 1);
    std::wstring line = download::DownloaderCommandLine(c);
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    sys::FileHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr));
    sys::Handle process = sys::StartProcess({c.executable, line, true, nul.get()});
    if (!process) return false;
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    return code == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: download_bench SERVER_URL [BYTES [BYTES_PER_SECOND]]\n");
        return 2;
    }
    long long bytes = argc > 2 ? _wtoi64(argv[2]) : 4000000;
    long long rate = argc > 3 ? _wtoi64(argv[3]) : 200000;
    StartLikeTheProgram();

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"kq-download-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    HWND window = OpenMainWindow(folder);
    if (!window) {
        fprintf(stderr, "the main window could not be opened\n");
        return 1;
    }
    std::wstring url = std::wstring(argv[1]) + L"/gen/" + std::to_wstring(bytes) + L"/bench.bin?rate=" +
                       std::to_wstring(rate);
    std::wstring client = folder + L"\\client.bin", direct = folder + L"\\direct.bin";
    DeleteFileW(client.c_str());
    DeleteFileW(direct.c_str());

    double cpu0 = ProcessCpuSeconds(), wall0 = Seconds();
    download::FlowContext flow = app::MainWindowFlow();
    bool clientOk =
        download::Transfer(flow, L"", client, {url}, L"", 1).outcome == download::JobOutcome::Downloaded;
    double clientWall = Seconds() - wall0, clientCpu = ProcessCpuSeconds() - cpu0;

    wall0 = Seconds();
    bool directOk = RunDirectly(direct, url);
    double directWall = Seconds() - wall0;

    bool sameSize =
        sys::FileSizeBytes(client) == uint64_t(bytes) && sys::FileSizeBytes(direct) == uint64_t(bytes);
    double share = clientCpu / clientWall;
    printf("download of %lld bytes at %lld bytes/s\n", bytes, rate);
    printf("through the client:  %7.2f s wall, %6.3f s of the client's CPU (%.2f%% of the wall time)\n",
           clientWall, clientCpu, share * 100);
    printf("downloader directly: %7.2f s wall\n", directWall);
    printf("client / direct:     %7.3f\n", clientWall / directWall);
    DeleteFileW(client.c_str());
    DeleteFileW(direct.c_str());
    DestroyWindow(window);
    if (!clientOk || !directOk || !sameSize) {
        fprintf(stderr, "a download failed (client %d, direct %d, sizes %d)\n", clientOk, directOk, sameSize);
        return 1;
    }
    if (share >= kCpuShareLimit) {
        fprintf(stderr, "the client used %.2f%% of the wall time, more than %.0f%%\n", share * 100,
                kCpuShareLimit * 100);
        return 1;
    }
    return 0;
}
