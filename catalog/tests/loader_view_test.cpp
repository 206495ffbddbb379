// The loader's order of steps and the item lists' rows, seen through a view that
// records what it is asked to show instead of a window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_key.h"
#include "catalog/catalog_loader.h"
#include "catalog/ini_reader.h"
#include "catalog/installed_look.h"
#include "catalog/item_list.h"
#include "sys/registry.h"
#include "tests/support/test_support.h"
#include "tests/support/uninstall_entry.h"

namespace catalog {
namespace {

class RecordingView : public LoaderView {
public:
    std::vector<std::wstring> calls;
    std::vector<ItemListRow> rows;
    std::shared_ptr<const IniDoc> listed;
    UiMode mode = kUiModeSingle;

    void RunOnUiThread(const std::function<void()>& step) override { step(); }
    bool OnUiThread() override { return true; }
    bool WindowOpen() override { return true; }
    void ShowLoadingPanel() override { calls.push_back(L"loading"); }
    void ShowPanel(const PanelNotice& n) override {
        calls.push_back(L"panel " + n.text + (n.retry ? L" retry" : L"") +
                        (n.reason.empty() ? L"" : L" (" + n.reason + L")"));
    }
    void HidePanel() override { calls.push_back(L"hide panel"); }
    void ShowRefreshNotice(const std::wstring& text) override { calls.push_back(L"notice " + text); }
    void ClearCategoryTree() override { calls.push_back(L"clear tree"); }
    std::wstring FillCategoryTree(const std::vector<std::wstring>& categories) override {
        std::wstring all;
        for (const std::wstring& c : categories) all += L" " + c;
        calls.push_back(L"tree" + all);
        return categories.empty() ? std::wstring() : categories[0];
    }
    // What the user answers the password box with; false: cancels it.
    bool givesPassword = true;
    std::wstring password = L"beta";
    bool AskStartupPassword(std::wstring& entered) override {
        calls.push_back(L"password");
        if (givesPassword) entered = password;
        return givesPassword;
    }
    void RefuseStartupPassword() override { calls.push_back(L"refused"); }
    void EndProgram() override { calls.push_back(L"end program"); }
    UiMode ListMode() override { return mode; }
    void BeginItemList(std::shared_ptr<const IniDoc> catalog, size_t) override {
        calls.push_back(L"begin list");
        listed = catalog;
    }
    void AddItemRow(const ItemListRow& row) override {
        calls.push_back(L"row " + row.title);
        rows.push_back(row);
    }
    void EndItemList() override { calls.push_back(L"end list"); }
    void ShowItemPicture(const std::wstring& title, const sys::SharedBytes&) override {
        calls.push_back(L"picture " + title);
    }
};

class LoaderViewTest : public testing::Test {
protected:
    void Load(const std::wstring& fixture, const std::wstring& key = L"") {
        LoadFrom(test::FixturePath(L"catalog\\" + fixture), key);
    }
    void LoadFrom(const std::wstring& address, const std::wstring& key = L"") {
        LoaderSetup setup;
        setup.view = &view_;
        setup.catalogAddress = address;
        setup.catalogKey = key;
        setup.settleDownloadDirectory = [this] { view_.calls.push_back(L"settle directory"); };
        SetUpLoader(setup);
        LoadCatalog();
    }
    RecordingView view_;
};

std::wstring FixtureKey(const wchar_t* name) {
    std::string text = test::ReadFileBytes(test::FixturePath(std::wstring(L"catalog\\signed\\") + name));
    return std::wstring(text.begin(), text.end());
}

TEST_F(LoaderViewTest, StepsInOrderThenTheFirstCategorysRows) {
    Load(L"basic.ini");
    EXPECT_EQ(view_.calls, (std::vector<std::wstring>{L"loading", L"settle directory", L"clear tree",
                                                      L"tree 系统镜像 常用软件 空分类", L"begin list",
                                                      L"row Windows 10 演示", L"row 小写类型的条目",
                                                      L"row 说明条目", L"hide panel", L"end list"}));
    ASSERT_EQ(view_.rows.size(), 3u);
    EXPECT_TRUE(view_.rows[0].downloadable);
    EXPECT_FALSE(view_.rows[2].downloadable);
}

TEST_F(LoaderViewTest, MultiTaskRowsNameTheirItemsInTheCatalogAndLeaveOutInformation) {
    view_.mode = kUiModeMulti;
    Load(L"basic.ini");
    ASSERT_EQ(view_.rows.size(), 2u);
    EXPECT_EQ(view_.rows[0].title, L"Windows 10 演示");
    // The row is drawn from the catalog listed: its section there is the item's.
    ASSERT_TRUE(view_.listed);
    for (const ItemListRow& row : view_.rows) {
        EXPECT_EQ(SectionNameIn(*view_.listed, row.section), row.title);
        // Their pictures are read when the rows are drawn, not while the list fills.
        EXPECT_FALSE(row.picture);
    }
    EXPECT_EQ(ReadValueIn(*view_.listed, view_.rows[1].title, L"describe"), L"类型名大小写不同");
}

// The loader ends no process itself: a cancelled or wrong password asks the view to,
// and nothing is listed should the view go on.
TEST_F(LoaderViewTest, AStartupPasswordCancelledOrWrongAsksTheViewToEndTheProgram) {
    struct Case {
        bool given;
        const wchar_t* password;
        std::vector<std::wstring> after;  // the calls after the password box
    } cases[] = {
        {true, L"BETA", {L"tree 系统镜像", L"begin list", L"row 条目", L"hide panel", L"end list"}},
        {false, L"", {L"end program"}},
        {true, L"gamma", {L"refused", L"end program"}},
    };
    for (const Case& c : cases) {
        view_.calls.clear();
        view_.givesPassword = c.given;
        view_.password = c.password;
        Load(L"password.ini");
        auto asked = std::find(view_.calls.begin(), view_.calls.end(), L"password");
        ASSERT_NE(asked, view_.calls.end()) << c.password;
        EXPECT_EQ(std::vector<std::wstring>(asked + 1, view_.calls.end()), c.after) << c.password;
    }
}

TEST_F(LoaderViewTest, AServiceStateStopsBeforeTheTree) {
    Load(L"maintenance.ini");
    EXPECT_EQ(view_.calls, (std::vector<std::wstring>{L"loading", L"settle directory", L"clear tree",
                                                      L"panel 服务器正在维护中"}));
}

// A catalog loaded again while one is in service neither covers nor empties the list
// while it comes; one that cannot be had changes nothing but the notice, which says why,
// and the next that loads takes the notice away before it lists.
TEST_F(LoaderViewTest, ARefreshThatFailsLeavesTheListAndSaysWhy) {
    test::ScratchDir dir;
    std::wstring file = dir / L"refreshed.ini";
    std::string text =
        "[Config]\r\nstate=1\r\n[Type]\r\n1=A\r\n[x]\r\nType=A\r\nSoftUrl=http://127.0.0.1:1/x\r\n";
    ASSERT_TRUE(test::WriteFileBytes(file, text));
    LoadFrom(file);
    view_.calls.clear();
    DeleteFileW(file.c_str());
    LoadCatalog();
    EXPECT_EQ(view_.calls, (std::vector<std::wstring>{L"notice " + RefreshingText(), L"settle directory",
                                                      L"notice " + RefreshRefusedText(L"找不到列表文件")}));
    EXPECT_FALSE(IniSnapshot(CurrentCatalog().doc).SectionNames().empty());

    view_.calls.clear();
    ASSERT_TRUE(test::WriteFileBytes(file, text));
    LoadCatalog();
    EXPECT_EQ(view_.calls, (std::vector<std::wstring>{L"notice " + RefreshingText(), L"settle directory",
                                                      L"notice ", L"clear tree", L"tree A", L"begin list",
                                                      L"row x", L"hide panel", L"end list"}));
}

// A failed load says why under its text, so a dead server, a refusing one and a
// wrong address look different.
TEST_F(LoaderViewTest, AFailedLoadSaysWhy) {
    std::wstring server = test::ServerUrl();
    struct Case {
        std::wstring address;
        const wchar_t* reason;
    } cases[] = {
        {test::FixturePath(L"catalog\\no-such-catalog.ini"), L"找不到列表文件"},
        {server + L"/gen/100?status=404", L"服务器返回状态码 404"},
        {L"http://127.0.0.1:1/Softv2.html", L"无法连接到服务器"},
        {server + L"/gen/100", L"服务器返回的内容不是系统列表"},
        {server + L"/gen/5000?length=9000", L"连接中断"},
        {server + L"/gen/10?length=70000000", L"列表文件过大"},
        // A catalog that lists from its own address, sent on from https:// to http://.
        {test::TlsServerUrl() + L"/fixtures/catalog/signed/unsigned.ini?redirect=http",
         L"服务器要求改用不加密的 http 地址,已拒绝"},
        {test::Env(L"KQ_SERVER_TLS_SELF_SIGNED") + L"/fixtures/catalog/signed/unsigned.ini",
         L"服务器证书无效"},
    };
    for (const Case& c : cases) {
        view_.calls.clear();
        LoadFrom(c.address);
        EXPECT_EQ(view_.calls.back(),
                  std::wstring(L"panel 获取系统列表失败,请检查网络或关闭安全软件、防火墙 retry (") +
                      c.reason + L")")
            << c.address;
    }
}

// With a key, a catalog counts only with its distributor's signature at its address +
// ".sig", on the disk or from a server; without one, signatures are not looked at.
TEST_F(LoaderViewTest, WithAKeyOnlyTheSignedCatalogLoads) {
    // Not the network advice: the catalog came, and was not the distributor's.
    const std::wstring failed = L"panel 目录未通过验证 retry (";
    const std::wstring listed = L"end list";
    std::wstring key = FixtureKey(L"catalog.pub");
    ASSERT_EQ(key.size(), 392u);
    // The same files from the test server.
    std::wstring served = L"D:\\signed-catalogs";
    CreateDirectoryW(served.c_str(), nullptr);
    for (const wchar_t* name :
         {L"signed.ini", L"signed.ini.sig", L"changed.ini", L"changed.ini.sig", L"unsigned.ini"})
        ASSERT_TRUE(CopyFileW(test::FixturePath(std::wstring(L"catalog\\signed\\") + name).c_str(),
                              (served + L"\\" + name).c_str(), FALSE));
    std::wstring url = test::ServerUrl() + L"/run/drive_d/signed-catalogs/";
    std::wstring local = test::FixturePath(L"catalog\\signed\\");
    struct Case {
        std::wstring address, key, last;
    } cases[] = {
        {local + L"signed.ini", key, listed},
        {url + L"signed.ini", L"  " + key + L"  ", listed},
        {local + L"changed.ini", key, failed + L"目录签名不符,目录可能被改动过)"},
        {url + L"changed.ini", key, failed + L"目录签名不符,目录可能被改动过)"},
        {local + L"short.ini", key, failed + L"目录签名的长度不对)"},
        // Signed, but with another key than the one in force (of the same size or not):
        // said as such, not as a changed catalog.
        {local + L"signed.ini", FixtureKey(L"other2048.pub"), failed + L"目录签名与公钥不匹配)"},
        {url + L"signed.ini", FixtureKey(L"other3072.pub"), failed + L"目录签名与公钥不匹配)"},
        {local + L"unsigned.ini", key, failed + L"目录没有签名文件)"},
        {url + L"unsigned.ini", key, failed + L"目录没有签名文件)"},
        {local + L"signed.ini", FixtureKey(L"small.pub"), failed + L"目录公钥太短(至少 2048 位))"},
        {local + L"signed.ini", L"not a key", failed + L"目录公钥不是有效的 base64 文本)"},
        {local + L"signed.ini", L"-----BEGIN PUBLIC KEY-----" + key,
         failed + L"目录公钥只应是 BEGIN PUBLIC KEY 与 END PUBLIC KEY 两行之间的 base64 文本)"},
        // No key: the changed catalog is read as it is (its state says withdrawn).
        {local + L"changed.ini", L"", L"panel 当前内容已下架,内容正在来的路上"},
        {local + L"unsigned.ini", L"", listed},
    };
    for (const Case& c : cases) {
        view_.calls.clear();
        LoadFrom(c.address, c.key);
        ASSERT_FALSE(view_.calls.empty());
        EXPECT_EQ(view_.calls.back(), c.last) << c.address;
        // A refused catalog leaves nothing that later reads could take for it.
        if (c.last != listed && !c.key.empty()) {
            EXPECT_EQ(CurrentCatalog().doc->bytes, "") << c.address;
        }
    }
}

// The key of the serial tests, of theirs alone: the record they leave under it meets no
// other test's catalogs (the server signs under /signed-by/serial-key/ with it).
std::wstring SerialKey() {
    std::string text = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\serial-key.pub"));
    return std::wstring(text.begin(), text.end());
}

// Where the highest serial taken under that key is kept.
const wchar_t kSerialRecords[] = L"Software\\ZovVuo\\CatalogSerial";
std::wstring SerialRecordName() {
    std::string text = test::ReadFileBytes(test::FixturePath(L"catalog\\keyed\\serial-key.pub"));
    std::string fingerprint = CatalogKeyFingerprint(text);
    return std::wstring(fingerprint.begin(), fingerprint.end());
}
std::wstring SerialRecord() {
    std::wstring value =
        sys::ReadRegistryText(sys::kCurrentUser, std::wstring(kSerialRecords) + L"\\" + SerialRecordName());
    return value.empty() ? L"none" : value;
}
void ForgetSerials() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSerialRecords, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, SerialRecordName().c_str());
    RegCloseKey(key);
}

// A signed catalog is never older than one this user has taken under its key: a lower
// Serial is refused (an old catalog served again), an equal one loads, and one without
// a Serial loads only while the key has no serial on record, leaving none.
TEST_F(LoaderViewTest, ASignedCatalogOlderThanOneTakenIsRefused) {
    ForgetSerials();
    CreateDirectoryW(L"D:\\serials", nullptr);
    auto catalogWith = [](const std::string& serial) {
        std::string path = "serial" + (serial.empty() ? std::string("-none") : "-" + serial) + ".ini";
        std::string text = "[Config]\r\nstate=1\r\n" + (serial.empty() ? "" : "Serial=" + serial + "\r\n") +
                           "[Type]\r\n1=A\r\n[x]\r\nType=A\r\nSoftUrl=http://127.0.0.1:1/x\r\n";
        test::WriteFileBytes(L"D:\\serials\\" + std::wstring(path.begin(), path.end()), text);
        return test::ServerUrl() + L"/signed-by/serial-key/run/drive_d/serials/" +
               std::wstring(path.begin(), path.end());
    };
    const std::wstring listed = L"end list";
    const std::wstring refused = L"panel 目录未通过验证 retry (目录版本比已用过的旧)";
    struct Step {
        std::string serial;
        std::wstring last, record;
    } steps[] = {
        {"", listed, L"none"},  // a distributor who has not adopted serials yet
        {"2", listed, L"2"},
        {"1", refused, L"2"},
        {"2", listed, L"2"},
        // Any catalog signed before serials were adopted, served again.
        {"", L"panel 目录未通过验证 retry (目录缺少版本号 Serial(此公钥已有版本记录))", L"2"},
        {" 0010 ", listed, L"10"},
        {"9", refused, L"10"},
        {"1a", L"panel 目录未通过验证 retry (目录版本号 Serial 不是整数)", L"10"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.serial);
        view_.calls.clear();
        LoadFrom(catalogWith(step.serial), SerialKey());
        ASSERT_FALSE(view_.calls.empty());
        EXPECT_EQ(view_.calls.back(), step.last);
        EXPECT_EQ(SerialRecord(), step.record);
        EXPECT_EQ(CurrentCatalog().doc->bytes.empty(), step.last != listed);
    }
    // Without a key the serial is not looked at.
    view_.calls.clear();
    LoadFrom(catalogWith("1"));
    EXPECT_EQ(view_.calls.back(), listed);
    EXPECT_EQ(SerialRecord(), L"10");
    ForgetSerials();
    for (const wchar_t* name : {L"serial-1.ini", L"serial-2.ini", L"serial-none.ini", L"serial- 0010 .ini",
                                L"serial-9.ini", L"serial-1a.ini"})
        DeleteFileW((std::wstring(L"D:\\serials\\") + name).c_str());
    RemoveDirectoryW(L"D:\\serials");
}

// Saved as UTF-8 without a byte-order mark (Notepad's way): read as UTF-8. Read as
// GBK, "[系统镜像]" would lose its "]" to the last character's bytes.
TEST_F(LoaderViewTest, AUtf8CatalogWithoutMarkListsItsTitles) {
    test::ScratchDir dir;
    std::wstring file = dir / L"utf8.ini";
    ASSERT_TRUE(test::WriteFileBytes(file,
                                     u8"[Config]\r\nstate=1\r\n[Type]\r\n1=系统镜像\r\n2=常用软件\r\n"
                                     u8"[系统镜像]\r\nType=系统镜像\r\nSoftUrl=http://127.0.0.1:1/a.iso\r\n"
                                     u8"[编辑器]\r\nType=系统镜像\r\ndescribe=说明\r\n"));
    LoadFrom(file);
    EXPECT_EQ(view_.calls, (std::vector<std::wstring>{
                               L"loading", L"settle directory", L"clear tree", L"tree 系统镜像 常用软件",
                               L"begin list", L"row 系统镜像", L"row 编辑器", L"hide panel", L"end list"}));
    ASSERT_EQ(view_.rows.size(), 2u);
    EXPECT_EQ(view_.rows[1].description, L"说明\r\n");
}

// The search lists what the categories list: an item whose Type is no category of
// [Type] is in no list, and the search does not find it either; an item found by its
// title and by its description is listed once.
TEST_F(LoaderViewTest, TheSearchFindsOnlyItemsOfTheListedCategories) {
    test::ScratchDir dir;
    std::wstring file = dir / L"types.ini";
    ASSERT_TRUE(test::WriteFileBytes(file,
                                     u8"[Config]\r\nstate=1\r\n[Type]\r\n1=系统镜像\r\n"
                                     u8"[工具 甲]\r\nType=系统镜像\r\ndescribe=工具\r\n"
                                     u8"[工具 乙]\r\nType=没有的分类\r\ndescribe=工具\r\n"
                                     u8"[工具 丙]\r\ndescribe=工具\r\n"
                                     u8"[工具 丁]\r\nType=系统镜像\r\n"));
    LoadFrom(file);
    for (UiMode mode : {kUiModeSingle, kUiModeMulti}) {
        view_.mode = mode;
        view_.rows.clear();
        PopulateSearchResults(view_, L"工具");
        std::vector<std::wstring> found;
        for (const ItemListRow& row : view_.rows) found.push_back(row.title);
        EXPECT_EQ(found, (std::vector<std::wstring>{L"工具 甲", L"工具 丁"})) << mode;
    }
}

// A catalog, and its signature, at an ftp:// address are fetched as http ones are.
TEST_F(LoaderViewTest, AnFtpCatalogLists) {
    std::wstring served = L"D:\\ftp-catalogs";
    CreateDirectoryW(served.c_str(), nullptr);
    for (const wchar_t* name : {L"signed.ini", L"signed.ini.sig", L"changed.ini", L"changed.ini.sig"})
        ASSERT_TRUE(CopyFileW(test::FixturePath(std::wstring(L"catalog\\signed\\") + name).c_str(),
                              (served + L"\\" + name).c_str(), FALSE));
    std::wstring ftp = test::Env(L"KQ_FTP_SERVER") + L"/drive_d/ftp-catalogs/";
    LoadFrom(ftp + L"signed.ini", FixtureKey(L"catalog.pub"));
    EXPECT_EQ(view_.calls.back(), L"end list");
    EXPECT_EQ(view_.rows.size(), 3u);
    view_.calls.clear();
    LoadFrom(ftp + L"changed.ini", FixtureKey(L"catalog.pub"));
    EXPECT_EQ(view_.calls.back(), L"panel 目录未通过验证 retry (目录签名不符,目录可能被改动过)");
    view_.calls.clear();
    LoadFrom(ftp + L"no-such.ini");
    EXPECT_EQ(view_.calls.back().rfind(L"panel 获取系统列表失败", 0), 0u) << view_.calls.back();
}

// Both lists show each item's state from the look the load took; the items with an
// update are found in every category.
TEST_F(LoaderViewTest, RowsSayWhatIsInstalledAndWhatHasAnUpdate) {
    test::UninstallEntry a(L"KorvelRowsA", L"Korvel 行 A", L"1.9");
    test::UninstallEntry b(L"KorvelRowsB", L"Korvel 行 B 2.0", L"2.0");
    test::ScratchDir dir;
    std::wstring file = dir / L"installed.ini";
    ASSERT_TRUE(test::WriteFileBytes(
        file,
        u8"[Config]\r\nstate=1\r\n[Type]\r\n1=软件\r\n2=工具\r\n"
        u8"[甲]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/a.exe\r\nVersion=1.10\r\nInstalled=KorvelRowsA\r\n"
        u8"[乙]\r\nType=软件\r\nVersion=2.0.0\r\nInstalled=name:Korvel 行 B*\r\n"
        u8"[丙]\r\nType=软件\r\nVersion=1\r\nInstalled=KorvelRowsMissing\r\n"
        u8"[丁]\r\nType=工具\r\nVersion=2\r\nInstalled=name:korvel 行 a\r\n"
        u8"[戊]\r\nType=工具\r\nVersion=2\r\nInstalled=name:Korvel 行*B\r\n"
        u8"[己]\r\nType=工具\r\nIcon=Info\r\nVersion=2\r\nInstalled=KorvelRowsA\r\n"
        u8"[庚]\r\nType=无此分类\r\nVersion=2\r\nInstalled=KorvelRowsA\r\n"));
    for (UiMode mode : {kUiModeSingle, kUiModeMulti}) {
        view_.mode = mode;
        view_.rows.clear();
        LoadFrom(file);
        ASSERT_EQ(view_.rows.size(), 3u) << mode;
        EXPECT_EQ(view_.rows[0].state, L"可更新 1.9 → 1.10") << mode;
        EXPECT_TRUE(view_.rows[0].updatable) << mode;
        EXPECT_EQ(view_.rows[1].state, L"已安装 2.0") << mode;
        EXPECT_FALSE(view_.rows[1].updatable) << mode;
        EXPECT_EQ(view_.rows[2].state, L"") << mode;
    }
    // Not an information row, nor an item of no category: nobody could see the tick.
    EXPECT_EQ(UpdatableTitles(), (std::vector<std::wstring>{L"甲", L"丁"}));
}

TEST_F(LoaderViewTest, AnEmptyCategoryShowsTheEmptyListNotice) {
    Load(L"basic.ini");
    view_.calls.clear();
    PopulateItemList(view_, L"空分类");
    EXPECT_EQ(view_.calls,
              (std::vector<std::wstring>{L"begin list", L"panel 当前列表没有内容", L"end list"}));
}

}  // namespace
}  // namespace catalog
