// The loader against hostile catalogs and bad servers: each ends in a clear state,
// in bounded time and memory, and the window goes on answering.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "catalog/catalog_loader.h"
#include "catalog/http_get.h"
#include "catalog/picture_fetch.h"
#include "form/picture.h"
#include "res/resource_ids.h"
#include "sys/gbk.h"
#include "sys/program_files.h"
#include "app/tests/catalog_window.h"
#include "tests/support/gui_driver.h"

namespace catalog {
namespace {

const char kGoodCatalog[] =
    "[Config]\r\nstate=1\r\n[Type]\r\n1=A\r\n[x]\r\nType=A\r\nSoftUrl=http://127.0.0.1:1/x\r\n";
const wchar_t kFailedText[] = L"获取系统列表失败,请检查网络或关闭安全软件、防火墙";

size_t WorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

// The highest working set of this process while it lives, looked at every 5 ms.
class PeakWorkingSet {
public:
    PeakWorkingSet()
        : peak_(WorkingSet()), watcher_([this] {
              while (!stop_) {
                  size_t now = WorkingSet();
                  if (now > peak_) peak_ = now;
                  Sleep(5);
              }
          }) {}
    ~PeakWorkingSet() { Stop(); }
    size_t Stop() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<size_t> peak_;
    std::thread watcher_;
};

double MiB(size_t bytes) {
    return bytes / 1048576.0;
}

class HostileLoaderTest : public test::CatalogWindowTest {
protected:
    // The failed state, saying why.
    bool Failed(const std::wstring& reason) {
        return Form().IsSetVisible(app::kPanel) &&
               Form().GetText(app::kPanelText) == std::wstring(kFailedText) + L"\r\n" + reason &&
               Form().IsSetVisible(app::kRetryButton);
    }
    std::vector<std::wstring> RowTitles() {
        std::vector<std::wstring> titles;
        for (int i = 0; app::State().itemListBox.RowAt(i); ++i)
            titles.push_back(app::State().itemListBox.RowAt(i)->title);
        return titles;
    }
    // Records a figure in the test's log and its XML report.
    void Figure(const char* key, double value, const char* unit) {
        std::printf("%s: %.1f %s\n", key, value, unit);
        RecordProperty(key, std::to_string(value));
    }
};

// A catalog of nothing but empty lines, or one above the body bound (announced or
// not), shows the failed state; a good catalog padded with empty lines is listed,
// the padding costing no more than its bytes. The retry then lists a good catalog.
TEST_F(HostileLoaderTest, HostileCatalogsFailAndTheRetryThenLists) {
    const std::string blank32(32u << 20, '\n');
    const std::string padded = blank32 + kGoodCatalog;
    const std::string aboveBound = std::string(kGoodCatalog) + std::string(kMaxBodyBytes, '\n');
    struct Case {
        const char* what;
        const std::string& body;
        const wchar_t* query;
        bool listed;
        const wchar_t* reason;
    } cases[] = {
        {"32 MiB of empty lines", blank32, L"", false, L"服务器返回的内容不是系统列表"},
        {"a good catalog after 32 MiB of empty lines", padded, L"", true, L""},
        {"above the body bound", aboveBound, L"", false, L"列表文件过大"},
        {"above the body bound, no length announced", aboveBound, L"?nolength=1", false, L"列表文件过大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\hostile.ini", c.body));
        PeakWorkingSet peak;
        size_t before = WorkingSet();
        DWORD start = GetTickCount();
        OpenAddress(test::ServerUrl() + L"/run/drive_d/hostile.ini" + c.query);
        std::printf("%s:\n", c.what);
        Figure("seconds to the panel or list", (GetTickCount() - start) / 1000.0, "s");
        size_t highest = peak.Stop();
        Figure("peak working set", MiB(highest), "MiB");
        Figure("working set growth", MiB(highest - before), "MiB");
        if (c.listed) {
            EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
            EXPECT_EQ(RowTitles(), std::vector<std::wstring>{L"x"});
        } else {
            EXPECT_TRUE(Failed(c.reason)) << Form().GetText(app::kPanelText);
            EXPECT_TRUE(RowTitles().empty());
            // The process still works: a good catalog at the same address is listed.
            ASSERT_TRUE(test::WriteFileBytes(L"D:\\hostile.ini", kGoodCatalog));
            test::Click(Form().Get(app::kRetryButton), 5, 5);
            WaitForLoader();
            EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
            EXPECT_EQ(RowTitles(), std::vector<std::wstring>{L"x"});
        }
        TearDown();
    }
    DeleteFileW(L"D:\\hostile.ini");
}

// 40 items whose pictures are 60 MB each, half with the length announced and half
// without: every row shows the default picture, no picture file is kept, and the
// process never holds a whole picture.
TEST_F(HostileLoaderTest, HugePicturesGiveTheDefaultPicture) {
    const int kItems = 40;
    std::wstring work = sys::WorkDirectory() + L"\\";
    std::wstring catalog = L"[Config]\r\nstate=1\r\n[Type]\r\n1=大图\r\n";
    for (int i = 0; i < kItems; ++i) {
        std::wstring title = L"大图" + std::to_wstring(i);
        DeleteFileW((work + title + L".ico").c_str());
        catalog += L"[" + title +
                   L"]\r\nType=大图\r\nSoftUrl=http://127.0.0.1:1/x\r\nICONUrl={SERVER}/gen/60000000/" +
                   std::to_wstring(i) + (i % 2 ? L"?nolength=1" : L"") + L"\r\n";
    }
    PeakWorkingSet peak;
    size_t before = WorkingSet();
    DWORD start = GetTickCount();
    Open(catalog);
    ASSERT_TRUE(catalog::WaitForPicturesIdle(60000));  // the pictures come after the rows
    double seconds = (GetTickCount() - start) / 1000.0;
    size_t highest = peak.Stop();
    size_t growth = highest - before;
    Figure("seconds to the filled list and its pictures", seconds, "s");
    Figure("peak working set", MiB(highest), "MiB");
    Figure("working set growth", MiB(growth), "MiB");

    std::string standard = form::ResourceBytes(IDR_ICON_DEFAULT);
    ASSERT_EQ(RowTitles().size(), (size_t)kItems);
    for (int i = 0; i < kItems; ++i) {
        EXPECT_EQ(*app::State().itemListBox.RowAt(i)->icon, standard) << i;
        EXPECT_EQ(GetFileAttributesW((work + L"大图" + std::to_wstring(i) + L".ico").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << i;
    }
    // One picture read whole would take 60 MB, and its copy as much again.
    EXPECT_LT(growth, 48u << 20);
}

// A catalog server that sends one byte a second: the load gives up within the
// fetch's time limit and shows the failed state; the window answers meanwhile.
TEST_F(HostileLoaderTest, ATricklingServerFailsWithinTheFetchLimit) {
    DWORD start = GetTickCount();
    StartOn(test::ServerUrl() + L"/gen/100000?trickle=1");
    test::Pump(2000);
    HWND window = Form().Handle();
    std::atomic<bool> answered{false};
    std::thread caller([&] {
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
    });
    test::WaitUntil([&] { return answered.load(); }, 1500);
    caller.join();
    EXPECT_TRUE(answered) << "the window answers while the catalog trickles in";
    EXPECT_TRUE(LoaderRunning());

    EXPECT_TRUE(test::WaitUntil([] { return !LoaderRunning(); }, kFetchTimeMs + 15000));
    double seconds = (GetTickCount() - start) / 1000.0;
    Figure("seconds to the failed state", seconds, "s");
    test::Pump(100);
    EXPECT_TRUE(Failed(L"连接超时"));
    EXPECT_GE(seconds, kFetchTimeMs / 1000.0 - 1) << "gave up before the limit: not the limit that ended it";
}

// A catalog server that takes the connection and says nothing is given up after
// 20 s without a byte, not at the fetch's whole limit; "重新获取" then loads again
// (and lists, the server answering this time).
TEST_F(HostileLoaderTest, ASilentServerIsGivenUpAfter20SecondsAndTheRetryLoads) {
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\silent.ini", kGoodCatalog));
    DWORD start = GetTickCount();
    StartOn(test::ServerUrl() + L"/run/drive_d/silent.ini?delayfirst=40000&tag=silent-catalog");
    EXPECT_TRUE(test::WaitUntil([] { return !LoaderRunning(); }, kFetchTimeMs));
    double seconds = (GetTickCount() - start) / 1000.0;
    Figure("seconds to the failed state", seconds, "s");
    test::Pump(100);
    EXPECT_TRUE(Failed(L"连接超时")) << Form().GetText(app::kPanelText);
    EXPECT_GE(seconds, kSilenceMs / 1000.0 - 1);
    EXPECT_LT(seconds, kSilenceMs / 1000.0 + 10) << "waited for more than the silence";

    test::Click(Form().Get(app::kRetryButton), 5, 5);
    WaitForLoader();
    EXPECT_FALSE(Form().IsSetVisible(app::kPanel));
    EXPECT_EQ(RowTitles(), std::vector<std::wstring>{L"x"});
    DeleteFileW(L"D:\\silent.ini");
}

}  // namespace
}  // namespace catalog
