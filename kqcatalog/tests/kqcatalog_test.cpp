// kqcatalog as a distributor runs it: its exit status, what it says, and what the
// program makes of what it wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog_loader.h"
#include "tests/support/gui_driver.h"
#include "tests/support/test_support.h"

namespace {

struct Ran {
    DWORD status = DWORD(-1);
    std::wstring out, err;  // as written: UTF-8 into a file
    DWORD ms = 0;
    std::vector<std::wstring> boxes;  // message boxes it showed
};

std::wstring FromUtf8(const std::string& bytes) {
    std::wstring text(bytes.size(), L'\0');
    text.resize(MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], int(text.size())));
    return text;
}

HANDLE Inheritable(const std::wstring& path) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
}

// Runs kqcatalog with the arguments, its output into files of the scratch folder.
Ran RunTool(const test::ScratchDir& dir, const std::wstring& arguments) {
    Ran ran;
    std::wstring cmd = L"\"" + test::Env(L"KQ_TOOL") + L"\" " + arguments;
    HANDLE out = Inheritable(dir / L"tool.out"), err = Inheritable(dir / L"tool.err");
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi = {};
    DWORD start = GetTickCount();
    BOOL started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) return ran;
    {
        test::MessageBoxAnswerer answerer(IDOK, L"提示", pi.dwProcessId);
        if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi.hProcess, &ran.status);
        ran.ms = GetTickCount() - start;
        ran.boxes = answerer.Texts();
    }
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    ran.out = FromUtf8(test::ReadFileBytes(dir / L"tool.out"));
    ran.err = FromUtf8(test::ReadFileBytes(dir / L"tool.err"));
    return ran;
}

std::wstring Quoted(const std::wstring& path) {
    return L"\"" + path + L"\"";
}

std::string Utf8(const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], int(bytes.size()),
                                     nullptr, nullptr));
    return bytes;
}

const wchar_t kGood[] =
    L"[Config]\r\nstate=1\r\n[Type]\r\n1=软件\r\n"
    L"[条目]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/a.exe\r\nFile=a.exe\r\n"
    L"SHA256=c1b153e61d7d7835c625cc3077b85c18808a8c0f6e6b157b9bfc4546b5a34abb\r\n"
    L"Version=1.10\r\nInstalled=name:条目 1.*\r\nSilent=/S\r\n"
    L"[说明]\r\nType=软件\r\nIcon=Info\r\ndescribe=没有地址的说明行\r\n";

// Each mistake a hand-written catalog makes is found and said in the program's terms;
// the catalog without one passes.
TEST(KqCatalog, CheckFindsEachMistake) {
    test::ScratchDir dir;
    std::wstring file = dir / L"Softv2.html";
    struct Case {
        const wchar_t* what;
        std::wstring from, to;
        std::wstring said;
    } cases[] = {
        {L"unknown Type", L"Type=软件\r\nSoftUrl", L"Type=软体\r\nSoftUrl",
         L"6: 条目: Type: 分类“软体”不在 [Type] 里:此项不会显示"},
        {L"misspelt address key", L"SoftUrl=", L"SoftUlr=",
         L"7: 条目: SoftUlr: 未知的键,程序不读它;是否应为 SoftUrl?\r\n"
         L"9: 条目: SHA256: 没有 SoftUrl,这个校验值不会被用到(每个地址用自己的校验值:SoftUrl 用 SHA256,"
         L"x64SoftUrl 用 x64SHA256,x86SoftUrl 用 x86SHA256,NT5SoftUrl 用 NT5SHA256)"},
        {L"32-bit is x86", L"File=a.exe", L"x32SoftUrl=http://127.0.0.1:1/b\r\nFile=a.exe",
         L"8: 条目: x32SoftUrl: 未知的键,程序不读它;是否应为 x86SoftUrl?"},
        {L"backup without _", L"File=a.exe", L"SoftUrl2=http://127.0.0.1:1/b\r\nFile=a.exe",
         L"8: 条目: SoftUrl2: 未知的键,程序不读它;是否应为 SoftUrl_2?"},
        {L"backup past the last", L"File=a.exe", L"SoftUrl_10=http://127.0.0.1:1/b\r\nFile=a.exe",
         L"8: 条目: SoftUrl_10: 未知的键,程序不读它:备用地址只有 SoftUrl_2 到 SoftUrl_9"},
        {L"misspelt backup", L"File=a.exe", L"x64SoftUrl_2=http://127.0.0.1:1/b\r\nFile=a.exe",
         L"8: 条目: x64SoftUrl_2: 没有 x64SoftUrl,这个备用地址不会被用到"},
        {L"address without its digest", L"File=a.exe", L"x64SoftUrl=http://127.0.0.1:1/b\r\nFile=a.exe",
         L"5: 条目: x64SHA256: 缺少 x64SHA256:x64SoftUrl 的文件下载后不经校验(SHA256 只校验 SoftUrl 的文件;"
         L"kqcatalog fill 会写入它)"},
        {L"bad digest", L"SHA256=c1b1", L"SHA256=x1b1",
         L"9: 条目: SHA256: 不是 64 位十六进制数字,程序会拒绝下载此项"},
        {L"bad address digest", L"File=a.exe",
         L"NT5SoftUrl=http://127.0.0.1:1/b\r\nNT5SHA256=00\r\nFile=a.exe",
         L"9: 条目: NT5SHA256: 不是 64 位十六进制数字,程序会拒绝下载此项"},
        {L"missing File", L"File=a.exe\r\n", L"", L"5: 条目: File: 缺少 File:没有保存的文件名,无法下载"},
        {L"File outside", L"File=a.exe", L"File=..\\a.exe",
         L"8: 条目: File: 文件名无效或指向下载目录之外,程序会拒绝下载"},
        {L"missing state", L"state=1\r\n", L"",
         L"1: Config: state: 缺少 state:没有 state=1,程序只会显示“获取系统列表失败”"},
        {L"repeated section", L"[说明]", L"[条目]\r\n[说明]",
         L"13: 条目: -: 重复的节,程序只读第一个同名的节"},
        {L"Installed neither key nor name", L"Installed=name:条目 1.*", L"Installed=条目 1.*",
         L"11: 条目: Installed: 既不是卸载项的键名,也不是 name: 加显示名称(只可在末尾有一个 "
         L"*),程序不会显示此项是否已安装"},
        {L"Silent without the digest",
         L"SHA256=c1b153e61d7d7835c625cc3077b85c18808a8c0f6e6b157b9bfc4546b5a34abb\r\n", L"",
         L"11: 条目: Silent: 此项没有 SHA256 校验值,下载的文件不会被无人值守地安装,只会像平常一样打开"},
    };
    for (const Case& c : cases) {
        std::wstring text = kGood;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::wstring::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        ASSERT_TRUE(test::WriteFileBytes(file, Utf8(text)));
        Ran ran = RunTool(dir, L"check " + Quoted(file));
        EXPECT_EQ(ran.status, 1u) << c.what;
        EXPECT_EQ(ran.out, c.said + L"\r\n") << c.what;
    }
    ASSERT_TRUE(test::WriteFileBytes(file, Utf8(kGood)));
    Ran ran = RunTool(dir, L"check " + Quoted(file));
    EXPECT_EQ(ran.status, 0u);
    EXPECT_EQ(ran.out, L"");
    EXPECT_NE(ran.err.find(L"UTF-8,分类 1 个,条目 2 个,问题 0 个"), std::wstring::npos) << ran.err;

    EXPECT_EQ(RunTool(dir, L"check " + Quoted(dir / L"none.html")).status, 2u);
    EXPECT_EQ(RunTool(dir, L"check").status, 2u);
    EXPECT_EQ(RunTool(dir, L"check --help").status, 0u);
    Ran unknown = RunTool(dir, L"check " + Quoted(file) + L" --jsn");
    EXPECT_EQ(unknown.status, 2u);
    EXPECT_EQ(unknown.err.find(L"未知的选项或缺少它的值: --jsn\r\n"), 0u) << unknown.err;

    // Every command reads its command line the same way.
    struct Usage {
        const wchar_t* args;
        const wchar_t* said;
    } usages[] = {
        {L"sign a.html --key", L"未知的选项或缺少它的值: --key"},
        {L"fill --only", L"未知的选项或缺少它的值: --only"},
        {L"verify a.html b.html", L"多余的参数: b.html"},
        {L"check a.html --online=1", L"未知的选项或缺少它的值: --online=1"},
    };
    for (const Usage& u : usages) {
        Ran ran = RunTool(dir, u.args);
        EXPECT_EQ(ran.status, 2u) << u.args;
        EXPECT_EQ(ran.err.find(std::wstring(u.said) + L"\r\n"), 0u) << ran.err;
    }
}

// A text the program would misread is said once, naming what was found and where;
// nothing about the misread text follows it.
TEST(KqCatalog, CheckNamesTheEncodingItFound) {
    test::ScratchDir dir;
    std::wstring file = dir / L"Softv2.html";
    const std::string gbkTitle = "\xC4\xBF\xC2\xBC";  // 目录 in GBK: also valid UTF-8, "Ŀ¼"
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring said;  // part of the one line said
    } cases[] = {
        {"GBK behind a BOM",
         "\xEF\xBB\xBF[Config]\r\nstate=1\r\n[Type]\r\n1=\xC8\xED\xBC\xFE\r\n[a]\r\nType="
         "\xC8\xED\xBC\xFE\r\n",
         L"4: 文件: 编码: 文件以 UTF-8 的 BOM 开头,但第 4 行不是有效的 UTF-8(整个文件像是 GBK 文本)"},
        {"one GBK line in UTF-8",
         "[Config]\r\nstate=1\r\n[Type]\r\n1=\xE8\xBD\xAF\xE4\xBB\xB6\r\n[a]\r\nType="
         "\xE8\xBD\xAF\xE4\xBB\xB6\r\n"
         "describe=\xC8\xED\r\n[b]\r\nType=\xE8\xBD\xAF\xE4\xBB\xB6\r\n",
         L"7: 文件: 编码: 文件的中文多是 UTF-8,但第 7 行不是有效的 UTF-8"},
        {"GBK that is UTF-8 too",
         "[Config]\r\nstate=1\r\n[Type]\r\n1=" + gbkTitle + "\r\n[a]\r\nType=" + gbkTitle + "\r\n",
         L"4: 文件: 编码: 第 4 行按 UTF-8 读是“1=Ŀ¼”,按 GBK 读是“1=目录”"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteFileBytes(file, c.bytes));
        Ran ran = RunTool(dir, L"check " + Quoted(file));
        EXPECT_EQ(ran.status, 1u) << c.what;
        EXPECT_EQ(ran.out.find(c.said), 0u) << c.what << ": " << ran.out;
        EXPECT_EQ(ran.out.find(L"\r\n"), ran.out.size() - 2) << c.what << ": " << ran.out;  // one line
    }
}

// --online asks the servers: an address that answers 404 and a Bit that is not the
// file's size are said; one that matches is not.
TEST(KqCatalog, CheckOnlineAsksTheServers) {
    test::ScratchDir dir;
    std::wstring file = dir / L"Softv2.html", server = test::ServerUrl();
    std::wstring text = L"[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[对]\r\nType=T\r\nSoftUrl=" + server +
                        L"/gen/70000\r\nFile=a\r\nBit=1 MB\r\n[大小不对]\r\nType=T\r\nSoftUrl=" + server +
                        L"/gen/2097152\r\nx64SoftUrl=" + server +
                        L"/gen/3145728\r\nFile=b\r\nBit=5MB\r\n"
                        L"[每个地址一个文件]\r\nType=T\r\nSoftUrl=" +
                        server + L"/gen/2097152\r\nx64SoftUrl=" + server +
                        L"/gen/5242880\r\nFile=b\r\nBit=5MB\r\n[失效]\r\nType=T\r\nSoftUrl=" + server +
                        L"/gen/10?status=404\r\nFile=c\r\nICONUrl=" + server + L"/gen/10?status=410\r\n";
    ASSERT_TRUE(test::WriteFileBytes(file, Utf8(text)));
    Ran ran = RunTool(dir, L"check " + Quoted(file) + L" --online");
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(
        ran.out,
        L"15: 大小不对: Bit: 写的是“5MB”,SoftUrl 的文件是 2MB(2097152 字节),x64SoftUrl 的文件是 3MB(3145728 "
        L"字节)\r\n"
        L"24: 失效: SoftUrl: 服务器返回状态码 404\r\n"
        L"26: 失效: ICONUrl: 服务器返回状态码 410\r\n");
    EXPECT_EQ(RunTool(dir, L"check " + Quoted(file)).status, 0u);  // offline, nothing is wrong
}

std::string FixtureKey(const wchar_t* name) {
    return test::ReadFileBytes(test::FixturePath(std::wstring(L"catalog\\signed\\") + name));
}

// With the branding record's key, the signature is checked as the program checks it,
// and another key is said to be another key, not a changed catalog.
TEST(KqCatalog, CheckTellsTheWrongKeyFromAChangedCatalog) {
    test::ScratchDir dir;
    for (const wchar_t* name : {L"signed.ini", L"signed.ini.sig", L"changed.ini", L"changed.ini.sig"})
        ASSERT_TRUE(CopyFileW(test::FixturePath(std::wstring(L"catalog\\signed\\") + name).c_str(),
                              (dir / name).c_str(), FALSE));
    const std::wstring serial = L"1: Config: Serial: 缺少 Serial:用 kqcatalog sign 签名时会加上\r\n";
    struct Case {
        const wchar_t* catalog;
        const wchar_t* key;
        std::wstring said;  // of the signature
    } cases[] = {
        {L"signed.ini", L"catalog.pub", L""},
        {L"signed.ini", L"other2048.pub",
         L"签名: " + (dir / L"signed.ini.sig") + L": 目录签名与公钥不匹配\r\n"},
        {L"signed.ini", L"other3072.pub",
         L"签名: " + (dir / L"signed.ini.sig") + L": 目录签名与公钥不匹配\r\n"},
        {L"changed.ini", L"catalog.pub",
         L"签名: " + (dir / L"changed.ini.sig") + L": 目录签名不符,目录可能被改动过\r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            test::WriteFileBytes(dir / L"branding.ini", "[Branding]\r\nCatalogKey=" + FixtureKey(c.key)));
        Ran ran =
            RunTool(dir, L"check " + Quoted(dir / c.catalog) + L" --key " + Quoted(dir / L"branding.ini"));
        EXPECT_EQ(ran.status, 1u) << c.key;  // the fixtures have no Serial
        size_t at = ran.out.find(L"签名: ");
        if (at == std::wstring::npos) at = ran.out.find(serial);
        EXPECT_EQ(at == std::wstring::npos ? L"" : ran.out.substr(at), c.said + serial) << c.key;
    }
}

// Records what the loader shows: whether the catalog was listed.
class ListingView : public catalog::LoaderView {
public:
    std::wstring last;
    int rows = 0;
    void RunOnUiThread(const std::function<void()>& step) override { step(); }
    bool OnUiThread() override { return true; }
    bool WindowOpen() override { return true; }
    void ShowLoadingPanel() override {}
    void ShowPanel(const catalog::PanelNotice& n) override { last = n.text + L" (" + n.reason + L")"; }
    void HidePanel() override {}
    void ShowRefreshNotice(const std::wstring&) override {}
    void ClearCategoryTree() override {}
    std::wstring FillCategoryTree(const std::vector<std::wstring>& categories) override {
        return categories.empty() ? std::wstring() : categories[0];
    }
    bool AskStartupPassword(std::wstring&) override { return false; }
    void RefuseStartupPassword() override {}
    void EndProgram() override {}
    catalog::UiMode ListMode() override { return catalog::kUiModeSingle; }
    void BeginItemList(std::shared_ptr<const catalog::IniDoc>, size_t) override {}
    void AddItemRow(const catalog::ItemListRow&) override { ++rows; }
    void EndItemList() override { last = L"listed"; }
    void ShowItemPicture(const std::wstring&, const sys::SharedBytes&) override {}
};

// A new key, a signed catalog: the .sig is one the program takes with the key line
// that sign printed, and every signing takes a serial above every one signed with the
// key before, whatever the catalog says, up to the largest, which is refused.
TEST(KqCatalog, ASignedCatalogLoadsWithThePrintedKey) {
    test::ScratchDir dir;
    std::wstring key = dir / L"key.pem", file = dir / L"Softv2.html";
    Ran made = RunTool(dir, L"newkey " + Quoted(key));
    ASSERT_EQ(made.status, 0u) << made.err;
    EXPECT_EQ(test::ReadFileBytes(key).rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(RunTool(dir, L"newkey " + Quoted(key)).status, 2u);  // never over a key
    ASSERT_TRUE(test::WriteFileBytes(file, Utf8(kGood)));
    std::wstring sign = L"sign " + Quoted(file) + L" --key " + Quoted(key);

    Ran signed_ = RunTool(dir, sign);
    ASSERT_EQ(signed_.status, 0u) << signed_.err;
    size_t at = signed_.out.find(L"CatalogKey=");
    ASSERT_NE(at, std::wstring::npos) << signed_.out;
    std::wstring line = signed_.out.substr(at + 11, signed_.out.find(L"\r\n", at) - at - 11);
    EXPECT_EQ(signed_.out, made.out);  // the same key line and fingerprint as when it was made
    EXPECT_NE(test::ReadFileBytes(file).find("Serial=1\r\n"), std::string::npos);

    ListingView view;
    catalog::LoaderSetup setup;
    setup.view = &view;
    setup.catalogAddress = file;
    setup.catalogKey = line;
    catalog::SetUpLoader(setup);
    catalog::LoadCatalog();
    EXPECT_EQ(view.last, L"listed");
    EXPECT_EQ(view.rows, 2);

    // Serials rise with the key, whatever each file says; --keep-serial keeps only a higher one.
    struct Step {
        const char* serial;  // the file's Serial before signing; null for none
        const wchar_t* options;
        DWORD status;
        const char* after;  // the file's Serial after
    } steps[] = {
        {"1", L"", 0, "2"},
        {"2", L" --keep-serial", 1, "2"},
        {nullptr, L"", 0, "3"},
        {"10", L" --keep-serial", 0, "10"},
        {"4", L"", 0, "11"},
        {"18446744073709551615", L"", 1, "18446744073709551615"},
        {"18446744073709551616", L"", 1, "18446744073709551616"},
    };
    for (const Step& step : steps) {
        std::string text = Utf8(kGood);
        if (step.serial) text.insert(text.find("[Type]"), std::string("Serial=") + step.serial + "\r\n");
        ASSERT_TRUE(test::WriteFileBytes(file, text));
        DeleteFileW((file + L".sig").c_str());
        Ran ran = RunTool(dir, sign + step.options);
        EXPECT_EQ(ran.status, step.status) << step.after << ": " << ran.err;
        EXPECT_NE(test::ReadFileBytes(file).find(std::string("Serial=") + step.after + "\r\n"),
                  std::string::npos)
            << step.after;
        EXPECT_EQ(GetFileAttributesW((file + L".sig").c_str()) != INVALID_FILE_ATTRIBUTES, step.status == 0)
            << step.after;
    }
    EXPECT_EQ(test::ReadFileBytes(key + L".serial"), "11\n");

    // What check flags is not signed, unless forced, which is said.
    std::wstring misspelt = kGood;
    misspelt.replace(misspelt.find(L"Type=软件\r\nSoftUrl"), 4, L"Tpye");
    ASSERT_TRUE(test::WriteFileBytes(file, Utf8(misspelt)));
    DeleteFileW((file + L".sig").c_str());
    Ran refused = RunTool(dir, sign);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_NE(refused.out.find(L"6: 条目: Tpye: 未知的键,程序不读它;是否应为 Type?"), std::wstring::npos)
        << refused.out;
    EXPECT_EQ(GetFileAttributesW((file + L".sig").c_str()), INVALID_FILE_ATTRIBUTES);
    Ran forced = RunTool(dir, sign + L" --force");
    EXPECT_EQ(forced.status, 0u) << forced.err;
    EXPECT_NE(forced.err.find(L"警告:--force"), std::wstring::npos) << forced.err;
    EXPECT_NE(GetFileAttributesW((file + L".sig").c_str()), INVALID_FILE_ATTRIBUTES);

    // A key that is no key is refused before anything is written.
    ASSERT_TRUE(test::WriteFileBytes(dir / L"bad.pem",
                                     "-----BEGIN PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----\n"));
    Ran bad = RunTool(dir, L"sign " + Quoted(file) + L" --key " + Quoted(dir / L"bad.pem"));
    EXPECT_EQ(bad.status, 1u);
    EXPECT_NE(bad.err.find(L"私钥不是 RSA 私钥"), std::wstring::npos) << bad.err;
}

// brand refuses a record that cannot serve at once, on the console: no box waits for a
// click, and nothing is written.
TEST(KqCatalog, BrandSaysWhyOnTheConsole) {
    test::ScratchDir dir;
    std::wstring out = dir / L"branded.exe";
    ASSERT_TRUE(test::WriteFileBytes(dir / L"bad.ini", "[Branding]\r\nCaption=X\r\nCatalogKey=MIIB\r\n"));
    Ran bad = RunTool(
        dir, L"brand " + Quoted(dir / L"bad.ini") + L" " + Quoted(test::Env(L"KQ_APP")) + L" " + Quoted(out));
    EXPECT_EQ(bad.status, 1u);
    EXPECT_LT(bad.ms, 10000u);
    EXPECT_NE(bad.err.find(L"目录公钥不是 RSA 公钥"), std::wstring::npos) << bad.err;
    EXPECT_TRUE(bad.boxes.empty());
    EXPECT_EQ(GetFileAttributesW(out.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(test::WriteFileBytes(dir / L"good.ini", u8"[Branding]\r\nCaption=示例UTF8\r\n"));
    Ran good = RunTool(dir, L"brand " + Quoted(dir / L"good.ini") + L" " + Quoted(test::Env(L"KQ_APP")) +
                                L" " + Quoted(out));
    EXPECT_EQ(good.status, 0u) << good.err;
    EXPECT_EQ(good.out, L"已写入 " + out + L"\r\nCaption=示例UTF8\r\n");
    EXPECT_NE(GetFileAttributesW(out.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
