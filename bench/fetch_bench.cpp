// What a download costs when the file is already there, and what a second source
// brings: the same item without a digest downloaded twice from an unchanged 100 MiB
// file (the time of the second click and the bytes it fetched), and 16 MiB with a
// digest from one and from two servers each limited to 1 MB/s in all.
//
//   fetch_bench.exe SERVER_URL [SECOND_SERVER_URL]
//
// The addresses are tests/server.py's two ports (--port-file, --port2-file); without
// the second, only the first figure is measured.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "bench/wall_clock.h"
#include "catalog/catalog_loader.h"
#include "catalog/http_get.h"
#include "download/flow_steps.h"
#include "sys/digest.h"
#include "tests/support/program_start.h"

namespace {

const double kRepeatGoalSeconds = 1.0;
const double kTwoSourcesGoalMBps = 1.8;

std::wstring Folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"kq-fetch-bench";
}

// Requests and body bytes the server counted under tag.
long long SentUnder(const std::wstring& server, const std::wstring& tag) {
    long long requests = 0, bytes = 0;
    sscanf(catalog::HttpGet(server + L"/count/" + tag).c_str(), "%lld %lld", &requests, &bytes);
    return bytes;
}

std::wstring Sha256OfGenerated(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + 3) & 255);
    sys::Sha256 h;
    h.Add(bytes.data(), bytes.size());
    std::string hex = sys::HexOf(h.Finish());
    return std::wstring(hex.begin(), hex.end());
}

// One click's worth of work on a job: true when it ends downloaded.
bool Download(download::DownloadJob job) {
    download::FlowContext flow = app::MainWindowFlow();
    flow.downloadDirectory = Folder();
    return download::FetchJob(flow, job).outcome == download::JobOutcome::Downloaded;
}

void Remove(const std::wstring& target) {
    for (const wchar_t* suffix : {L"", L".part", L".part.aria2", L".part.origin"})
        DeleteFileW((target + suffix).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fetch_bench SERVER_URL [SECOND_SERVER_URL]\n");
        return 2;
    }
    std::wstring server = argv[1], second = argc > 2 ? argv[2] : L"";
    StartLikeTheProgram();
    CreateDirectoryW(Folder().c_str(), nullptr);
    HWND window = app::OpenMainWindowOn(Folder() + L"\\no-catalog.ini");
    catalog::WaitForLoaderIdle(20000);
    if (!window) {
        fprintf(stderr, "the main window could not be opened\n");
        return 1;
    }
    bool failed = false;
    std::wstring run = std::to_wstring(GetCurrentProcessId());

    // The same file twice, without a digest.
    const size_t kRepeatBytes = 100u << 20;
    download::DownloadJob repeat;
    repeat.title = L"repeat";
    repeat.file = L"repeat.bin";
    repeat.mode = 1;
    repeat.address = server + L"/gen/" + std::to_wstring(kRepeatBytes) + L"/repeat.bin?tag=repeat" + run;
    Remove(Folder() + L"\\repeat.bin");
    double t0 = Seconds();
    bool first = Download(repeat);
    double firstSeconds = Seconds() - t0;
    long long firstBytes = SentUnder(server, L"repeat" + run);
    t0 = Seconds();
    bool again = Download(repeat);
    double againSeconds = Seconds() - t0;
    long long againBytes = SentUnder(server, L"repeat" + run) - firstBytes;
    printf(
        "unchanged 100 MiB file, no digest: first download %6.2f s (%lld bytes), second %6.3f s (%lld "
        "bytes)\n",
        firstSeconds, firstBytes, againSeconds, againBytes);
    Remove(Folder() + L"\\repeat.bin");
    if (!first || !again) {
        fprintf(stderr, "a download of the repeated file failed\n");
        failed = true;
    } else if (againSeconds >= kRepeatGoalSeconds) {
        fprintf(stderr, "the second download took %.3f s, not under %.1f s\n", againSeconds,
                kRepeatGoalSeconds);
        failed = true;
    }

    if (!second.empty()) {
        // 16 MiB with its digest, from servers each giving 1 MB/s in all.
        const size_t kBytes = 16u << 20;
        std::wstring path = L"/gen/" + std::to_wstring(kBytes) + L"/sources.bin?cap=1000000";
        double mbps[2] = {};
        for (int sources = 1; sources <= 2; ++sources) {
            download::DownloadJob job;
            job.title = L"sources";
            job.file = L"sources.bin";
            job.mode = 1;
            job.sha256 = Sha256OfGenerated(kBytes);
            job.address = server + path;
            if (sources == 2) job.backups = {second + path};
            Remove(Folder() + L"\\sources.bin");
            t0 = Seconds();
            bool ok = Download(job);
            double seconds = Seconds() - t0;
            mbps[sources - 1] = kBytes / seconds / 1e6;
            printf("16 MiB with a digest from %d server(s) of 1 MB/s each: %6.2f s, %5.2f MB/s%s\n", sources,
                   seconds, mbps[sources - 1], ok ? "" : " (failed)");
            failed = failed || !ok;
        }
        Remove(Folder() + L"\\sources.bin");
        if (mbps[1] < kTwoSourcesGoalMBps) {
            fprintf(stderr, "two sources gave %.2f MB/s, less than %.1f\n", mbps[1], kTwoSourcesGoalMBps);
            failed = true;
        }
    }
    DestroyWindow(window);
    return failed ? 1 : 0;
}
