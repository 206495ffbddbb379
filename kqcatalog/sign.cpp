// kqcatalog sign and newkey: the catalog's signature and the key that makes it, with
// Windows' own CryptoAPI, as the program checks them.
#include <windows.h>
#include <wincrypt.h>

#include "catalog/catalog_key.h"
#include "catalog/catalog_signature.h"
#include "catalog/ini_edit.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "kqcatalog/private_key.h"
#include "sys/file_bytes.h"
#include "sys/folder_rights.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace tool {

namespace {

const wchar_t kSignHelp[] =
    L"用法: kqcatalog sign <目录文件> --key <私钥.pem> [--keep-serial]\r\n"
    L"把 [Config] Serial 加一(没有时写入 Serial=1,--keep-serial 时不变),然后写出 <目录文件>.sig:\r\n"
    L"RSA PKCS#1 v1.5 签名,对目录字节的 SHA-256,与 openssl dgst -sha256 -sign 相同。\r\n"
    L"私钥为 PEM 格式(PKCS#8 或 PKCS#1)。输出品牌文件要用的 CatalogKey= 一行和公钥指纹。\r\n"
    L"退出码: 0 完成, 1 私钥不能用, 2 用法错误或无法读写";
const wchar_t kNewKeyHelp[] =
    L"用法: kqcatalog newkey <私钥.pem>\r\n"
    L"生成新的 3072 位 RSA 私钥,写成只有当前用户能读的 PEM 文件(不覆盖已有文件),\r\n"
    L"并输出品牌文件要用的 CatalogKey= 一行和公钥指纹。\r\n"
    L"退出码: 0 完成, 2 用法错误或无法写入";

// Known from Windows XP Service Pack 3; the headers offer only what XP itself has.
const ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;
const DWORD kNewKeyBits = 3072;

struct Provider {
    HCRYPTPROV handle = 0;
    Provider() { CryptAcquireContextW(&handle, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT); }
    ~Provider() {
        if (handle) CryptReleaseContext(handle, 0);
    }
};

struct Key {
    HCRYPTKEY handle = 0;
    ~Key() {
        if (handle) CryptDestroyKey(handle);
    }
};

struct Hash {
    HCRYPTHASH handle = 0;
    ~Hash() {
        if (handle) CryptDestroyHash(handle);
    }
};

std::wstring SystemError(const wchar_t* what) {
    return std::wstring(what) + L"(错误 0x" + [] {
        wchar_t hex[16];
        wsprintfW(hex, L"%08X", GetLastError());
        return std::wstring(hex);
    }() + L")";
}

// The blob of the key as CryptoAPI exports it.
bool Export(HCRYPTKEY key, DWORD type, std::string& blob) {
    DWORD size = 0;
    if (!CryptExportKey(key, 0, type, 0, nullptr, &size)) return false;
    blob.assign(size, '\0');
    if (!CryptExportKey(key, 0, type, 0, reinterpret_cast<BYTE*>(&blob[0]), &size)) return false;
    blob.resize(size);
    return true;
}

// The CatalogKey= line and the key's fingerprint, as a distributor copies them.
void SayPublicKey(const std::string& line) {
    std::string print = catalog::CatalogKeyFingerprint(line);
    Out(L"CatalogKey=" + std::wstring(line.begin(), line.end()));
    Out(L"公钥指纹(SHA-256): " + std::wstring(print.begin(), print.end()));
}

// The signature of bytes, big-endian as openssl writes it.
// The key is the provider's signature key, which the import made it.
std::wstring SignBytes(const Provider& provider, const std::string& bytes, std::string& signature) {
    Hash hash;
    if (!CryptCreateHash(provider.handle, kSha256, 0, 0, &hash.handle))
        return SystemError(L"这台 Windows 不支持 SHA-256");
    if (!CryptHashData(hash.handle, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0))
        return SystemError(L"无法计算 SHA-256");
    DWORD size = 0;
    if (!CryptSignHashW(hash.handle, AT_SIGNATURE, nullptr, 0, nullptr, &size))
        return SystemError(L"无法签名");
    std::string little(size, '\0');
    if (!CryptSignHashW(hash.handle, AT_SIGNATURE, nullptr, 0, reinterpret_cast<BYTE*>(&little[0]), &size))
        return SystemError(L"无法签名");
    signature.assign(little.rbegin(), little.rend());  // CryptoAPI writes it little-endian
    return {};
}

// [Config] Serial raised by one, or Serial=1 added.
std::string RaiseSerial(const std::string& bytes, std::wstring& serial) {
    catalog::IniDoc doc = catalog::ParseIni(bytes);
    std::wstring now = sys::Trim(catalog::ReadValueIn(doc, L"Config", L"Serial"));
    unsigned long long value = 0;
    for (wchar_t c : now) {
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
    }
    serial = std::to_wstring(value + 1);
    return catalog::IniSetEntry(doc, "Config", "Serial", std::string(serial.begin(), serial.end()));
}

}  // namespace

int Sign(const Arguments& args) {
    std::wstring path, keyPath;
    bool keepSerial = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == L"--help") {
            Out(kSignHelp);
            return kDone;
        } else if (args[i] == L"--key" && i + 1 < args.size()) {
            keyPath = args[++i];
        } else if (args[i] == L"--keep-serial") {
            keepSerial = true;
        } else if (path.empty() && args[i].rfind(L"--", 0) != 0) {
            path = args[i];
        } else {
            Err(kSignHelp);
            return kUsage;
        }
    }
    if (path.empty() || keyPath.empty()) {
        Err(kSignHelp);
        return kUsage;
    }
    std::string pem = sys::ReadFileBytes(keyPath, 64 * 1024);
    if (pem.empty()) {
        Err(L"无法读取私钥 " + keyPath);
        return kUsage;
    }
    std::string blob;
    std::wstring refused = PrivateKeyBlobFromPem(pem, blob);
    if (!refused.empty()) {
        Err(keyPath + L": " + refused);
        return kProblems;
    }
    std::string bytes;
    if (!ReadCatalogFile(path, bytes)) return kUsage;
    Provider provider;
    Key key;
    if (!provider.handle || !CryptImportKey(provider.handle, reinterpret_cast<const BYTE*>(blob.data()),
                                            DWORD(blob.size()), 0, 0, &key.handle)) {
        Err(SystemError(L"CryptoAPI 不接受这个私钥"));
        return kProblems;
    }
    std::wstring serial;
    if (!keepSerial) bytes = RaiseSerial(bytes, serial);
    std::string signature;
    std::wstring failed = SignBytes(provider, bytes, signature);
    std::string line = CatalogKeyLine(blob);
    if (failed.empty())
        failed = catalog::CatalogSignatureProblem(std::wstring(line.begin(), line.end()), bytes, signature);
    if (!failed.empty()) {
        Err(failed);
        return kProblems;
    }
    // The catalog first: a signature beside an older catalog would be refused anyway.
    std::wstring unwritten = keepSerial ? L"" : WriteWhole(path, bytes);
    if (unwritten.empty()) unwritten = WriteWhole(path + L".sig", signature);
    if (!unwritten.empty()) {
        Err(unwritten);
        return kUsage;
    }
    if (!keepSerial) Err(L"Serial=" + serial);
    Err(L"已写入 " + path + L".sig");
    SayPublicKey(line);
    return kDone;
}

int NewKey(const Arguments& args) {
    if (args.size() == 1 && args[0] == L"--help") {
        Out(kNewKeyHelp);
        return kDone;
    }
    if (args.size() != 1 || args[0].rfind(L"--", 0) == 0) {
        Err(kNewKeyHelp);
        return kUsage;
    }
    const std::wstring& path = args[0];
    Provider provider;
    Key key;
    std::string blob;
    if (!provider.handle ||
        !CryptGenKey(provider.handle, AT_SIGNATURE, (kNewKeyBits << 16) | CRYPT_EXPORTABLE, &key.handle) ||
        !Export(key.handle, PRIVATEKEYBLOB, blob)) {
        Err(SystemError(L"无法生成密钥"));
        return kUsage;
    }
    std::string pem = PemFromPrivateKeyBlob(blob);
    // Readable by this user alone, and never over a key that is there already.
    sys::FolderSecurity ownerOnly(sys::FolderRights::OwnerOnly);
    sys::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, ownerOnly.Attributes(), CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file) {
        Err(SystemError((L"无法新建 " + path + L",不会覆盖已有的文件").c_str()));
        return kUsage;
    }
    if (!WriteFile(file.get(), pem.data(), DWORD(pem.size()), &written, nullptr) || written != pem.size()) {
        Err(SystemError((L"无法写入 " + path).c_str()));
        file.reset();
        DeleteFileW(path.c_str());
        return kUsage;
    }
    Err(L"已写入私钥 " + path + L":请妥善保管,不要随目录发布");
    SayPublicKey(CatalogKeyLine(blob));
    return kDone;
}

}  // namespace tool
