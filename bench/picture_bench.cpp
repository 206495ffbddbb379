// How long a category of items with their own pictures takes on a far server:
// 200 items whose ICONUrl lies on the test server (started with --delay 50, a
// 50 ms round trip), against the same category with the program's own pictures,
// in both modes. Each case runs in a process of its own, which opens the main
// window as the program does, picks another category, then the built-in one and
// then the pictured one as a mouse pick does, and times each pick until the
// last row is listed, and the pictured one until every picture has arrived and
// is kept in its file. A first visit starts without picture files; a second
// visit keeps those of the first, as the next start of the program does.
//
//   picture_bench.exe http://127.0.0.1:<port>   all cases; exits with 1 above
//   the goals
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "bench/own_case.h"
#include "bench/wall_clock.h"
#include "catalog/catalog_loader.h"
#include "catalog/catalog_rules.h"
#include "catalog/picture_fetch.h"
#include "form/message_loop.h"
#include "sys/file_bytes.h"
#include "sys/gbk.h"
#include "sys/program_files.h"
#include "tests/support/program_start.h"

namespace {

const int kItems = 200;
// Rows of pictured items within this many times the built-in ones' time, and
// all their pictures within kMaxPictureSeconds.
const double kMaxRowsRatio = 3.0;
const double kMaxPictureSeconds = 2.0;
const int kPictureBytes = 4096;  // what the server sends for each picture

std::wstring Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"kq-picture-bench";
}

std::wstring CatalogFile() {
    return Folder() + L"\\catalog.ini";
}

std::wstring PicturedTitle(int i) {
    return L"图标条目 " + std::to_wstring(i);
}

// A short category, one of kItems items with the program's own pictures, and
// one of kItems items each with a picture of its own on the server.
void WriteCatalog(const std::wstring& server) {
    std::wstring text =
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=短\r\n2=内置\r\n3="
        L"图标\r\n[短的条目]\r\nType=短\r\nSoftUrl=http://"
        L"127.0.0.1:1/a\r\n";
    const wchar_t* icons[] = {L"10", L"11", L"7", L"XP"};
    for (int i = 0; i < kItems; ++i) {
        std::wstring n = std::to_wstring(i);
        std::wstring common = L"SoftUrl=http://127.0.0.1:1/" + n + L".iso\r\ndescribe=演示条目 " + n +
                              L"\r\nTime=2026-12-01\r\nBit=4.5GB\r\nFile=" + n + L".iso\r\n";
        text += L"[内置条目 " + n + L"]\r\nType=内置\r\nIcon=" + icons[i % 4] + L"\r\n" + common;
        text += L"[" + PicturedTitle(i) + L"]\r\nType=图标\r\nICONUrl=" + server + L"/gen/" +
                std::to_wstring(kPictureBytes) + L"/" + n + L".png\r\n" + common;
    }
    sys::WriteFileBytes(CatalogFile(), sys::ToGbk(text));
}

void SetMode(int mode) {
    std::string config = "[Config]\r\nUIType=" + std::to_string(mode) + "\r\n";
    sys::WriteFileBytes(sys::ProgramDirectory() + L"\\config.ini", config);
}

// The pictured items whose picture is in its file as the server sent it.
int PicturesKept() {
    std::wstring work = sys::WorkDirectory();
    int kept = 0;
    for (int i = 0; i < kItems; ++i)
        if (sys::ReadFileBytes(catalog::IconFilePath(work, PicturedTitle(i)), 1 << 20).size() ==
            kPictureBytes)
            ++kept;
    return kept;
}

void ForgetPictures() {
    std::wstring work = sys::WorkDirectory();
    for (int i = 0; i < kItems; ++i) {
        std::wstring file = catalog::IconFilePath(work, PicturedTitle(i));
        DeleteFileW(file.c_str());
        DeleteFileW(catalog::PictureValidatorsPath(file).c_str());
    }
}

// Times one pick until its rows are listed.
double Pick(int category) {
    double start = Seconds();
    app::PickCategory(category);
    return Seconds() - start;
}

// One case, in this process: prints "builtIn pictured allPictures rows kept".
int RunCase(int mode, bool firstVisit) {
    StartLikeTheProgram();
    SetMode(mode);
    if (firstVisit) ForgetPictures();
    HWND window = app::OpenMainWindowOn(CatalogFile());
    if (!window || !catalog::WaitForLoaderIdle(60000)) return 2;
    form::ProcessPendingEvents();
    app::PickCategory(0);
    double builtIn = Pick(1);
    int builtInRows = app::ListedRowCount();
    double start = Seconds();
    double pictured = Pick(2);
    int picturedRows = app::ListedRowCount();
    bool idle = catalog::WaitForPicturesIdle(60000);
    double allPictures = Seconds() - start;
    form::ProcessPendingEvents();
    printf("%.4f %.4f %.4f %d %d\n", builtIn, pictured, idle ? allPictures : -1.0,
           builtInRows == kItems && picturedRows == kItems ? kItems : -1, PicturesKept());
    DestroyWindow(window);
    return 0;
}

struct Result {
    double builtIn = -1, pictured = -1, allPictures = -1;
    int rows = -1, kept = -1;
};

Result RunChild(const std::wstring& args) {
    Result r;
    std::string out = RunOwnCase(args);
    if (sscanf(out.c_str(), "%lf %lf %lf %d %d", &r.builtIn, &r.pictured, &r.allPictures, &r.rows, &r.kept) !=
        5)
        fprintf(stderr, "the case %ls answered: %s\n", args.c_str(), out.c_str());
    return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring(argv[1]) == L"--case") return RunCase(_wtoi(argv[2]), _wtoi(argv[3]) != 0);
    if (argc != 2) {
        fprintf(stderr,
                "usage: picture_bench.exe http://127.0.0.1:<port of a "
                "server with --delay 50>\n");
        return 2;
    }
    CreateDirectoryW(Folder().c_str(), nullptr);
    WriteCatalog(argv[1]);
    bool ok = true;
    for (int mode : {1, 2}) {
        for (bool first : {true, false}) {
            Result r = RunChild(L"--case " + std::to_wstring(mode) + (first ? L" 1" : L" 0"));
            // A second visit reads the kept picture files into the rows (as the design
            // did before): its figures are shown, the goal holds for the first.
            bool rowsOk = r.rows == kItems && r.builtIn >= 0 && r.pictured >= 0 &&
                          (!first || r.pictured <= kMaxRowsRatio * r.builtIn);
            bool picturesOk = r.allPictures >= 0 && r.allPictures < kMaxPictureSeconds && r.kept == kItems;
            printf(
                "%s mode, %s: built-in pictures %6.3f s to the last row; own "
                "pictures %6.3f s to the last row "
                "(%.1fx, goal <= %.0fx on a first visit), %6.3f s to all pictures (goal < %.0f s), "
                "%d of %d kept%s\n",
                mode == 1 ? "single-download" : "multi-task     ", first ? "first visit " : "second visit",
                r.builtIn, r.pictured, r.builtIn > 0 ? r.pictured / r.builtIn : 0.0, kMaxRowsRatio,
                r.allPictures, kMaxPictureSeconds, r.kept, kItems,
                rowsOk && picturesOk ? "" : "  ABOVE THE GOAL");
            ok = ok && rowsOk && picturesOk;
        }
    }
    DeleteFileW((sys::ProgramDirectory() + L"\\config.ini").c_str());
    return ok ? 0 : 1;
}
