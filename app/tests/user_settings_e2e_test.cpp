// The program under settings of the user's that every other program follows too: the
// proxy of the Internet Options, proxy variables in the environment, a configuration
// of the user's own for aria2c. They run with no other test beside them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "app/app_state.h"
#include "app/main_window_controls.h"
#include "app/tests/download_window.h"
#include "catalog/http_get.h"
#include "download/messages.h"
#include "sys/digest.h"
#include "sys/gbk.h"
#include "sys/program_files.h"
#include "tests/support/gui_driver.h"

namespace download {
namespace {

const wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kFailedText[] = L"获取系统列表失败,请检查网络或关闭安全软件、防火墙";
const size_t kServed = 300000;

void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
    if (text.empty())
        RegDeleteValueW(key, name);
    else
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(wchar_t)));
}

void AppendText(std::string& record, const std::wstring& text) {
    std::string ascii(text.begin(), text.end());
    DWORD n = DWORD(ascii.size());
    record.append(reinterpret_cast<const char*>(&n), 4).append(ascii);
}

// The user's Internet Options, written as the control panel writes them: the values
// WinINet reads, and the record of the connection that WinHTTP reads. Empty: direct.
struct InternetOptions {
    std::wstring proxy, bypass, script;
};

void SetInternetOptions(const InternetOptions& o) {
    HKEY key = nullptr, connections = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    DWORD enable = o.proxy.empty() ? 0 : 1;
    RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
    SetText(key, L"ProxyServer", o.proxy);
    SetText(key, L"ProxyOverride", o.bypass);
    SetText(key, L"AutoConfigURL", o.script);
    DWORD head[3] = {0x46, 1, 1u | (o.proxy.empty() ? 0u : 2u) | (o.script.empty() ? 0u : 4u)};
    std::string record(reinterpret_cast<const char*>(head), sizeof head);
    AppendText(record, o.proxy);
    AppendText(record, o.bypass);
    AppendText(record, o.script);
    record.append(32, '\0');
    ASSERT_EQ(
        RegCreateKeyExW(key, L"Connections", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &connections, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(connections, L"DefaultConnectionSettings", 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(record.data()), DWORD(record.size()));
    RegCloseKey(connections);
    RegCloseKey(key);
}

// Requests tagged so: how many reached the server, and how many of them through a proxy.
void Count(const std::wstring& tag, long long& requests, long long& viaProxy) {
    long long bytes = 0, start = 0, healed = 0;
    requests = viaProxy = -1;
    sscanf(catalog::HttpGet(test::ServerUrl() + L"/count/" + tag).c_str(), "%lld %lld %lld %lld %lld", &requests,
           &bytes, &start, &healed, &viaProxy);
}

std::string ProxyLog() {
    return catalog::HttpGet(L"http://" + test::Env(L"KQ_PROXY") + L"/log");
}

class UserSettingsTest : public DownloadWindowTest {
protected:
    void TearDown() override {
        SetInternetOptions({});
        DownloadWindowTest::TearDown();
    }
    // A catalog of one item over HTTP, its picture and its download tagged with tag;
    // the catalog's address names the server by host (Wine's WinINet would take a
    // connection it holds to an address for a request through a proxy).
    void OpenServedCatalog(const std::wstring& title, const std::wstring& tag, const std::wstring& host) {
        std::wstring catalog =
            L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[" + title + L"]\r\nType=T\r\nSoftUrl=" + Server() +
            L"/gen/" + std::to_wstring(kServed) + L"/p.bin?tag=" + tag + L"-download\r\nICONUrl=" + Server() +
            L"/fixtures/demo/editor.png?tag=" + tag + L"-picture\r\nFile=proxied.bin\r\nSHA256=" +
            Sha256Of(Generated(kServed)) + L"\r\n";
        ASSERT_TRUE(test::WriteFileBytes(L"D:\\proxied.ini", sys::ToGbk(catalog)));
        DeleteFileW((sys::WorkDirectory() + L"\\" + title + L".ico").c_str());
        std::wstring address = Server() + L"/run/drive_d/proxied.ini?tag=" + tag + L"-catalog";
        OpenAddress(address.replace(address.find(L"127.0.0.1"), 9, host));
    }
};

// With a proxy in the Internet Options, the catalog, the pictures and the download
// all go through it (the server sees only the proxy), and the download completes
// and verifies. A bypass list naming the server sends them direct; an automatic
// configuration script is asked for the download's address.
TEST_F(UserSettingsTest, TheSystemProxyCarriesEveryRequest) {
    std::wstring proxy = test::Env(L"KQ_PROXY");
    ASSERT_FALSE(proxy.empty());
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\proxy.pac",
                                     "function FindProxyForURL(url, host) { return \"PROXY " +
                                         std::string(proxy.begin(), proxy.end()) + "; DIRECT\"; }\r\n"));
    // How each request goes: through the proxy, direct, or as WinINet takes a script
    // (Wine's does not), not looked at.
    enum Way { kProxy, kDirect, kUnchecked };
    struct Case {
        const char* tag;
        InternetOptions options;
        Way catalogAndPicture, download;
    } cases[] = {
        {"proxied", {proxy, L"", L""}, kProxy, kProxy},
        {"bypassed", {proxy, L"localhost;127.0.0.1", L""}, kDirect, kDirect},
        {"scripted", {L"", L"", Server() + L"/run/drive_d/proxy.pac"}, kUnchecked, kProxy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        std::wstring tag(c.tag, c.tag + strlen(c.tag));
        SetInternetOptions(c.options);
        std::wstring title = L"经代理 " + tag;
        OpenServedCatalog(title, tag, L"127.0.0.1");
        ASSERT_EQ(app::State().downloadDirectory, DownloadDirectory());
        Remove(Target(L"proxied.bin"));
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(title)});
        EXPECT_TRUE(test::ReadFileBytes(Target(L"proxied.bin")) == Generated(kServed));
        SetInternetOptions({});

        std::string log = ProxyLog();
        const struct {
            const char* what;
            Way way;
        } requests[] = {
            {"-catalog", c.catalogAndPicture}, {"-picture", c.catalogAndPicture}, {"-download", c.download}};
        for (auto r : requests) {
            if (r.way == kUnchecked) continue;
            long long count = 0, via = 0;
            Count(tag + std::wstring(r.what, r.what + strlen(r.what)), count, via);
            std::printf("%s%s: %lld requests, %lld through the proxy\n", c.tag, r.what, count, via);
            EXPECT_GE(count, 1) << r.what;
            EXPECT_EQ(via, r.way == kProxy ? count : 0) << r.what;
            EXPECT_EQ(log.find(std::string("tag=") + c.tag + r.what) != std::string::npos, r.way == kProxy)
                << r.what << "\n"
                << log;
        }
        TearDown();
    }
    DeleteFileW(L"D:\\proxy.pac");
    DeleteFileW(L"D:\\proxied.ini");
}

// A proxy that refuses: the catalog's failed state says so, a download fails with the
// usual message, nothing worse.
TEST_F(UserSettingsTest, ARefusingProxyIsSaidSo) {
    SetInternetOptions({L"127.0.0.1:1", L"", L""});
    OpenServedCatalog(L"拒绝", L"refused", L"localhost");
    EXPECT_TRUE(Form().IsSetVisible(app::kPanel));
    EXPECT_EQ(Form().GetText(app::kPanelText), std::wstring(kFailedText) + L"\r\n代理服务器拒绝连接");
    TearDown();

    SetInternetOptions({L"127.0.0.1:1", L"", L""});
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[拒绝]\r\nType=T\r\nSoftUrl={SERVER}/gen/1000/"
        L"r.bin\r\nFile=r.bin\r\n");
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    Failure refused{Cause::Unreachable};
    EXPECT_EQ(ok.Texts(),
              std::vector<std::wstring>{DownloadFailureReport(refused, 1 << 30, false, L"拒绝", L"D").message});
    EXPECT_FALSE(Exists(Target(L"r.bin")));
    DeleteFileW(L"D:\\proxied.ini");
}

// Proxy variables in the environment are no setting of Windows: aria2c never sees them
// (a SOCKS address stops another build of it; a proxy that refuses would fail any).
TEST_F(UserSettingsTest, ProxyVariablesDoNotReachTheDownloader) {
    const wchar_t* names[] = {L"http_proxy", L"HTTPS_PROXY", L"all_proxy"};
    SetEnvironmentVariableW(L"http_proxy", L"socks5://127.0.0.1:1");
    SetEnvironmentVariableW(L"HTTPS_PROXY", L"socks5://127.0.0.1:1");
    SetEnvironmentVariableW(L"all_proxy", L"http://127.0.0.1:1");
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[变量]\r\nType=T\r\nSoftUrl={SERVER}/gen/5000/"
        L"v.bin\r\nFile=v.bin\r\n");
    Remove(Target(L"v.bin"));
    test::MessageBoxAnswerer ok(IDOK);
    ClickRowButton(0);
    for (const wchar_t* name : names) SetEnvironmentVariableW(name, nullptr);
    EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"变量")});
    EXPECT_TRUE(test::ReadFileBytes(Target(L"v.bin")) == Generated(5000));
}

// aria2c reads no configuration of the user's: a hook to run after each download, a
// setting that hides the result (every download would count as failed) or a proxy
// that refuses change nothing.
TEST_F(UserSettingsTest, TheUsersDownloaderConfigurationHasNoEffect) {
    std::wstring folder = test::Env(L"USERPROFILE") + L"\\.aria2";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(test::WriteFileBytes(L"C:\\kq-hook.bat", "@echo off\r\necho ran> C:\\kq-hook-ran.txt\r\n"));
    Open(
        L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[配置]\r\nType=T\r\nSoftUrl={SERVER}/gen/5000/"
        L"c.bin\r\nFile=c.bin\r\n");
    for (const char* configuration : {"on-download-complete=C:\\kq-hook.bat\r\n",
                                      "download-result=hide\r\nall-proxy=http://127.0.0.1:1\r\n"}) {
        SCOPED_TRACE(configuration);
        ASSERT_TRUE(test::WriteFileBytes(folder + L"\\aria2.conf", configuration));
        DeleteFileW(L"C:\\kq-hook-ran.txt");
        Remove(Target(L"c.bin"));
        test::MessageBoxAnswerer ok(IDOK);
        ClickRowButton(0);
        EXPECT_EQ(ok.Texts(), std::vector<std::wstring>{CompletionMessage(L"配置")});
        EXPECT_TRUE(test::ReadFileBytes(Target(L"c.bin")) == Generated(5000));
        test::Pump(2000);
        EXPECT_FALSE(Exists(L"C:\\kq-hook-ran.txt")) << "the hook ran";
    }
    DeleteFileW((folder + L"\\aria2.conf").c_str());
    RemoveDirectoryW(folder.c_str());
    DeleteFileW(L"C:\\kq-hook.bat");
}

}  // namespace
}  // namespace download
