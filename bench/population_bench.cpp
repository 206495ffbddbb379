// How long listing a long category takes and what the listed rows cost in memory:
// catalogs of 500, 5000 and 50,000 items in one category, in both modes. Each case runs in a
// process of its own, which opens the main window as the program does, picks another
// category and then the long one as a user would, and times that pick until the
// last row is listed and until the first screen of rows is drawn (the goals hold for
// the latter); then it reports its peak working set. A process that opens the window
// on a missing catalog gives the floor of the same run.
//
//   population_bench.exe        all cases; exits with 1 above the goals
#include <windows.h>
#include <psapi.h>
#include <objbase.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "tests/support/program_start.h"
#include "bench/own_case.h"
#include "bench/wall_clock.h"
#include "catalog/catalog_loader.h"
#include "form/message_loop.h"
#include "sys/file_bytes.h"
#include "sys/gbk.h"
#include "sys/program_files.h"

namespace {

const double kMaxSeconds50000 = 1.0;
const double kMaxSeconds5000 = 1.0;
const double kMaxSeconds500 = 0.150;
const double kMaxMegabytesAboveFloor = 12.0;  // 5000 rows
const double kMaxMegabytes50000 = 80.0;       // the whole process with 50,000 rows

std::wstring Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"kq-population-bench";
}

std::wstring CatalogFile(int items) {
    return Folder() + L"\\catalog-" + std::to_wstring(items) + L".ini";
}

// One long category of items with the program's own pictures, and a short one.
void WriteCatalog(int items) {
    std::wstring text =
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=短\r\n2=长\r\n[短的条目]\r\nType=短\r\nSoftUrl=http://"
        L"127.0.0.1:1/a\r\n";
    const wchar_t* icons[] = {L"10", L"11", L"7", L"XP"};
    for (int i = 0; i < items; ++i) {
        std::wstring n = std::to_wstring(i);
        text += L"[条目 " + n + L"]\r\nType=长\r\nIcon=" + icons[i % 4] + L"\r\nSoftUrl=http://127.0.0.1:1/" +
                n + L".iso\r\ndescribe=演示条目 " + n + L"\r\nTime=2026-12-01\r\nBit=4.5GB\r\nFile=" + n +
                L".iso\r\n";
    }
    sys::WriteFileBytes(CatalogFile(items), sys::ToGbk(text));
}

double PeakMegabytes() {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / (1024.0 * 1024.0);
}

void SetMode(int mode) {
    std::string config = "[Config]\r\nUIType=" + std::to_string(mode) + "\r\n";
    sys::WriteFileBytes(sys::ProgramDirectory() + L"\\config.ini", config);
}

// One case, in this process: prints "seconds rows megabytes".
int RunCase(int mode, int items) {
    StartLikeTheProgram();
    SetMode(mode);
    HWND window = app::OpenMainWindowOn(items ? CatalogFile(items) : Folder() + L"\\missing.ini");
    if (!window || !catalog::WaitForLoaderIdle(60000)) return 2;
    form::ProcessPendingEvents();
    double listed = 0, drawn = 0;
    if (items) {
        app::PickCategory(0);
        double start = Seconds();
        app::PickCategory(1);
        listed = Seconds() - start;
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // the first screen of rows
        drawn = Seconds() - start;
    }
    form::ProcessPendingEvents();
    printf("%.4f %.4f %d %.1f\n", listed, drawn, app::ListedRowCount(), PeakMegabytes());
    DestroyWindow(window);
    return 0;
}

struct Result {
    double listed = -1;   // to the last row listed
    double seconds = -1;  // to the first screen of rows drawn
    int rows = -1;
    double megabytes = -1;
};

Result RunChild(const wchar_t* args) {
    Result r;
    std::string out = RunOwnCase(args);
    if (sscanf(out.c_str(), "%lf %lf %d %lf", &r.listed, &r.seconds, &r.rows, &r.megabytes) != 4)
        fprintf(stderr, "the case %ls answered: %s\n", args, out.c_str());
    return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--case") return RunCase(_wtoi(argv[2]), _wtoi(argv[3]));
    CreateDirectoryW(Folder().c_str(), nullptr);
    for (int items : {500, 5000, 50000}) WriteCatalog(items);
    Result floor = RunChild(L"--case 1 0");
    printf("floor (the main window, no rows): %.1f MB peak working set\n", floor.megabytes);
    bool ok = floor.megabytes > 0;
    for (int mode : {1, 2}) {
        for (int items : {500, 5000, 50000}) {
            std::wstring args = L"--case " + std::to_wstring(mode) + L" " + std::to_wstring(items);
            Result r = RunChild(args.c_str());
            double limit = items == 50000  ? kMaxSeconds50000
                           : items == 5000 ? kMaxSeconds5000
                                           : kMaxSeconds500;
            bool timeOk = r.seconds >= 0 && r.seconds < limit;
            bool memoryOk = items == 500 ||
                            (items == 5000 && r.megabytes - floor.megabytes <= kMaxMegabytesAboveFloor) ||
                            (items == 50000 && r.megabytes <= kMaxMegabytes50000);
            bool rowsOk = r.rows == items;
            printf(
                "%s mode, %5d items: %7.3f s to the last row, %7.3f s drawn (goal < %.3f), %d rows, %.1f MB "
                "peak (floor + %.1f)%s\n",
                mode == 1 ? "single-download" : "multi-task     ", items, r.listed, r.seconds, limit, r.rows,
                r.megabytes, r.megabytes - floor.megabytes,
                timeOk && memoryOk && rowsOk ? "" : "  ABOVE THE GOAL");
            ok = ok && timeOk && memoryOk && rowsOk;
        }
    }
    DeleteFileW((sys::ProgramDirectory() + L"\\config.ini").c_str());
    return ok ? 0 : 1;
}
