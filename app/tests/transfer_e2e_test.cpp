// Transfer and the progress monitor on the open main window.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "download/downloader_process.h"
#include "download/progress_monitor.h"
#include "download/target_paths.h"
#include "download/transfer.h"

namespace download {
namespace {

const wchar_t kCatalog[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[a]\r\nType=T\r\nSoftUrl={SERVER}/gen/10\r\n";

std::wstring Md5Hex(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE digest[16] = {};
    DWORD size = sizeof digest;
    CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
    CryptCreateHash(provider, CALG_MD5, 0, 0, &hash);
    CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0);
    CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    std::wstring hex;
    for (BYTE b : digest) {
        hex += L"0123456789abcdef"[b >> 4];
        hex += L"0123456789abcdef"[b & 15];
    }
    return hex;
}

using TransferTest = DownloadWindowTest;

int BarWidth() {
    RECT r = app::State().mainForm.Bounds(app::kBar);
    return r.right - r.left;
}

// The frame is 560 wide, and the bar takes the percent's share of it, rounded down and clamped to
// the frame: 26% gives 26 × 560 / 100 = 145.6, so 145, while 250% stays at 560 and -3% stays at 0.
TEST_F(TransferTest, TheBarIsAShareOfItsFrame) {
    Open(kCatalog);
    struct Case {
        int percent, width;
    } cases[] = {{26, 145}, {0, 0}, {100, 560}, {250, 560}, {-3, 0}};
    for (const Case& c : cases) {
        app::State().mainView.SetProgressBar(c.percent);
        EXPECT_EQ(BarWidth(), c.width) << c.percent;
    }
}

// What the labels show after one tick over a readout put into the edit box.
struct Shown {
    // The names do not all match the labels they hold: TickOver fills state from the speed label
    // and speed from the speed caption, in this field order.
    std::wstring total, done, state, percent, progress, speed, amount, item;
    int bar = 0;
    bool checksum = false;
    bool operator==(const Shown& o) const {
        return total == o.total && done == o.done && state == o.state && percent == o.percent &&
               progress == o.progress && speed == o.speed && amount == o.amount && item == o.item &&
               bar == o.bar && checksum == o.checksum;
    }
};

// Puts a downloader-style readout into the output box and runs one progress tick over it. It then
// reads the labels, the bar width and the checksum flag back in Shown's field order.
Shown TickOver(const std::wstring& readout) {
    form::Form& f = app::State().mainForm;
    f.SetText(app::kOutputBox, readout);
    ProgressTimerTick(app::State().mainView, app::State().flows);
    return {
        f.GetText(app::kTotalSizeLabel),     f.GetText(app::kDoneLabel),       f.GetText(app::kSpeedLabel),
        f.GetText(app::kPercentLabel),       f.GetText(app::kProgressCaption), f.GetText(app::kSpeedCaption),
        f.GetText(app::kAmountCaption),      f.GetText(app::kItemCaption),     BarWidth(),
        app::State().flows.checksumPhaseSeen};
}

// Filled by TickDuringDownload, which stops adding entries once two are held.
std::vector<Shown> shown;
void CALLBACK TickDuringDownload(HWND, UINT, UINT_PTR, DWORD) {
    // Ticks before the downloader starts or after it ends add nothing.
    if (!DownloaderRunning() || shown.size() == 2) return;
    // Put in and read at once: no output chunk can come in between on this thread.
    if (shown.empty())
        shown.push_back(TickOver(L"\r   \r[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:5.1MiB ETA:10m]"));
    else
        shown.push_back(
            TickOver(L"[#a1b2c3 4.5GiB/4.5GiB(100%) CN:0 DL:0B] [Checksum:#a1b2c3 3.6GiB/4.5GiB(80%)]"));
}

// With no downloader running, a tick leaves the labels as Open set them, whatever the readout
// says.
TEST_F(TransferTest, TicksShowTheNewestReadoutWhileTheDownloaderRuns) {
    Open(kCatalog);
    form::Form& f = Form();
    Shown before = TickOver(L"[#a1b2c3 1.2GiB/4.5GiB(26%) CN:16 DL:5.1MiB ETA:10m]");
    EXPECT_EQ(before.percent, L"0%");  // no downloader: nothing changes
    EXPECT_EQ(before.total, L"正在获取...");

    shown.clear();
    // A thread timer with no window, so its callback runs only where this thread's messages are
    // dispatched, which here means during Transfer.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, TickDuringDownload);
    FlowContext flow = app::MainWindowFlow();
    Transfer(flow, L"", Target(L"tick.bin"), {Server() + L"/gen/60000/t?rate=30000"}, L"", 1);
    KillTimer(nullptr, timer);
    ASSERT_EQ(shown.size(), 2u);
    // Both figures come from "1.2GiB/4.5GiB" with the unit shortened to G. The bar is 26% of 560,
    // which is 145.
    Shown downloading = {L"4.5G",      L"1.2G",      L"5.1MiB/s",  L"26%", L"下载进度:",
                         L"下载速度:", L"已经下载:", L"正在下载:", 145,    false};
    EXPECT_TRUE(shown[0] == downloading);
    // Once a Checksum segment appears, done, percent and the bar follow it: 3.6G and 80%, with 80%
    // of 560 giving 448. The speed label reads "完成".
    Shown checking = {L"4.5G",      L"3.6G",      L"完成",      L"80%", L"校验进度:",
                      L"下载速度:", L"已经校验:", L"正在校验:", 448,    true};
    EXPECT_TRUE(shown[1] == checking);
    // The monitor's timer period is back at zero once Transfer returns.
    EXPECT_EQ(f.TimerPeriod(), 0);  // stopped with the run
    Remove(Target(L"tick.bin"));
}

TEST_F(TransferTest, ChecksumAndSizeFloorDecideTheOutcome) {
    Open(kCatalog);
    // 1025 × 1024 = 1049600 bytes, one KiB over the 1048576-byte floor that mode 2 checks.
    std::string served = Generated(1025 * 1024);
    std::wstring url = Server() + L"/gen/" + std::to_wstring(served.size()) + L"/c";
    std::wstring target = Target(L"checked.bin");
    struct Case {
        std::wstring checksum;
        int mode;
        bool ok, kept;
    } cases[] = {
        {Md5Hex(served), 1, true, true},
        {L"0123456789abcdef0123456789abcdef", 1, false, false},  // the check fails: deleted
        {L"   ", 2, true, true},                                 // blanks: no check; over 1024 KiB
    };
    FlowContext flow = app::MainWindowFlow();
    for (const Case& c : cases) {
        // Cleared before each case, so a file left by an earlier case cannot count as this one's
        // result.
        Remove(target);
        EXPECT_EQ(Transfer(flow, L"", target, {url}, c.checksum, c.mode).outcome == JobOutcome::Downloaded,
                  c.ok)
            << c.checksum;
        EXPECT_EQ(Exists(target), c.kept) << c.checksum;
        // The partial file never outlives the run, whether the download succeeds or fails.
        EXPECT_FALSE(Exists(PartialPath(target))) << c.checksum;
    }
    // Exactly 1024 KiB is not enough in mode 2: nothing takes the target's place.
    Remove(target);
    // 1048576 bytes is exactly 1024 KiB, which fails in mode 2. The same download in mode 1 below
    // succeeds, so the size floor applies only to mode 2.
    EXPECT_EQ(Transfer(flow, L"", target, {Server() + L"/gen/1048576/c"}, L"", 2).outcome,
              JobOutcome::Failed);
    EXPECT_FALSE(Exists(target));
    EXPECT_FALSE(Exists(PartialPath(target)));
    EXPECT_EQ(Transfer(flow, L"", target, {Server() + L"/gen/1048576/c"}, L"", 1).outcome,
              JobOutcome::Downloaded);
    Remove(target);
}

}  // namespace
}  // namespace download
