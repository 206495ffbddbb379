// kqcatalog sign and newkey: the catalog's signature and the key that makes it, with
// Windows' own CryptoAPI, as the program checks them.
#include <windows.h>
#include <wincrypt.h>

#include "catalog/catalog_key.h"
#include "catalog/catalog_serial.h"
#include "catalog/catalog_signature.h"
#include "catalog/ini_edit.h"
#include "catalog/ini_parse.h"
#include "catalog/ini_reader.h"
#include "kqcatalog/catalog_check.h"
#include "kqcatalog/catalog_file.h"
#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "kqcatalog/private_key.h"
#include "kqcatalog/report.h"
#include "sys/file_bytes.h"
#include "sys/folder_rights.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace tool {

namespace {

const wchar_t kSignHelp[] =
    L"用法: kqcatalog sign <目录文件> --key <私钥.pem> [--keep-serial] [--force]\r\n"
    L"先按 kqcatalog check(有签名时的规则)检查目录,有问题就不签名。然后把 [Config] Serial 设为\r\n"
    L"这个私钥签过的最高 Serial 加一(记在 <私钥.pem>.serial;目录自己的 Serial 更高时取它加一),\r\n"
    L"写出 <目录文件>.sig:RSA PKCS#1 v1.5 签名,对目录字节的 SHA-256,与 openssl dgst -sha256 -sign 相同。\r\n"
    L"私钥为 PEM 格式(PKCS#8 或 PKCS#1)。输出品牌文件要用的 CatalogKey= 一行和公钥指纹。\r\n"
    L"  --keep-serial  不改 Serial;它必须高于这个私钥签过的最高 Serial\r\n"
    L"  --force        目录有问题也签名(会在标准错误上警告)\r\n"
    L"退出码: 0 完成, 1 目录有问题、Serial 不能用或私钥不能用, 2 用法错误或无法读写";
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

// The highest serial signed with a key, kept beside it; false with the reason when the
// record is there but unreadable (a guess could sign a serial users already hold).
bool ReadSignedSerial(const std::wstring& path, bool& any, uint64_t& highest, std::wstring& why) {
    any = false;
    if (!sys::FileExists(path)) return true;
    std::string text = sys::ReadFileBytes(path, 64);
    if (!catalog::ParseSerial(std::wstring(text.begin(), text.end()), highest)) {
        why = path + L" 里不是一个整数:它记着这个私钥签过的最高 Serial,请恢复它";
        return false;
    }
    any = true;
    return true;
}

// The serial to sign with: above the highest signed with the key and the file's own.
// Empty when chosen; otherwise why none can be.
std::wstring ChooseSerial(const std::wstring& fileSerial, bool keep, bool anySigned, uint64_t highest,
                          uint64_t& serial) {
    uint64_t own = 0;
    bool hasOwn = !sys::Trim(fileSerial).empty();
    if (hasOwn && !catalog::ParseSerial(fileSerial, own))
        return L"[Config] Serial=" + sys::Trim(fileSerial) + L" 不是 0 到 18446744073709551615 之间的整数";
    if (keep) {
        if (!hasOwn) return L"--keep-serial:目录没有 Serial";
        if (anySigned && own <= highest)
            return L"--keep-serial:Serial=" + std::to_wstring(own) + L" 不高于这个私钥签过的最高 Serial " +
                   std::to_wstring(highest) + L",签了它,已取过更高 Serial 的用户会拒绝这个目录";
        serial = own;
        return {};
    }
    uint64_t base = anySigned && highest > own ? highest : own;
    if (base == UINT64_MAX)
        return L"Serial 已到最大值 18446744073709551615,不能再加一:请用新的私钥(newkey)和新的品牌版";
    serial = (anySigned || hasOwn) ? base + 1 : 1;
    return {};
}

}  // namespace

int Sign(const Arguments& args) {
    std::wstring path, keyPath;
    bool keepSerial = false, force = false;
    if (auto end = ReadOptions(
            args, {{L"--key", nullptr, &keyPath}, {L"--keep-serial", &keepSerial}, {L"--force", &force}},
            kSignHelp, path))
        return *end;
    if (path.empty()) return Unusable(kSignHelp, L"没有给出目录文件");
    if (keyPath.empty()) return Unusable(kSignHelp, L"没有给出 --key <私钥.pem>");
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
    catalog::IniDoc doc = catalog::ParseIni(bytes);

    // What check flags is not signed: a signature would carry it to every user.
    Report report(false);
    CheckCatalog(doc, true, report);
    if (!report.Findings().empty()) {
        report.Print();
        std::wstring count = std::to_wstring(report.Findings().size());
        if (!force) {
            Err(L"目录有 " + count + L" 个问题(见上),未签名。改正后再签名;确认要照样发布时加 --force");
            return kProblems;
        }
        Err(L"警告:--force:目录有 " + count + L" 个问题(见上),仍然签名!用户会看到这些问题");
    }

    std::wstring serialPath = keyPath + L".serial", why;
    bool anySigned = false;
    uint64_t highest = 0, serial = 0;
    if (!ReadSignedSerial(serialPath, anySigned, highest, why)) {
        Err(why);
        return kProblems;
    }
    why =
        ChooseSerial(catalog::ReadValueIn(doc, L"Config", L"Serial"), keepSerial, anySigned, highest, serial);
    if (!why.empty()) {
        Err(why);
        return kProblems;
    }
    std::wstring serialText = std::to_wstring(serial);
    if (!keepSerial) {
        bytes =
            catalog::IniSetEntry(doc, "Config", "Serial", std::string(serialText.begin(), serialText.end()));
        std::wstring changed = EncodingChange(doc, bytes);
        if (!changed.empty()) {
            Err(changed);
            return kProblems;
        }
    }

    Provider provider;
    Key key;
    if (!provider.handle || !CryptImportKey(provider.handle, reinterpret_cast<const BYTE*>(blob.data()),
                                            DWORD(blob.size()), 0, 0, &key.handle)) {
        Err(SystemError(L"CryptoAPI 不接受这个私钥"));
        return kProblems;
    }
    std::string signature;
    std::wstring failed = SignBytes(provider, bytes, signature);
    std::string line = CatalogKeyLine(blob);
    if (failed.empty())
        failed = catalog::CatalogSignatureProblem(std::wstring(line.begin(), line.end()), bytes, signature);
    if (!failed.empty()) {
        Err(failed);
        return kProblems;
    }
    // The serial is kept before anything is published: a number once signed is never signed again.
    std::wstring unwritten = WriteWhole(serialPath, std::string(serialText.begin(), serialText.end()) + "\n");
    // The catalog first: a signature beside an older catalog would be refused anyway.
    if (unwritten.empty() && !keepSerial) unwritten = WriteWhole(path, bytes);
    if (unwritten.empty()) unwritten = WriteWhole(path + L".sig", signature);
    if (!unwritten.empty()) {
        Err(unwritten);
        return kUsage;
    }
    Err(L"Serial=" + serialText + L"(记在 " + serialPath + L")");
    Err(L"已写入 " + path + L".sig");
    SayPublicKey(line);
    return kDone;
}

int NewKey(const Arguments& args) {
    if (args.size() == 1 && args[0] == L"--help") {
        Out(kNewKeyHelp);
        return kDone;
    }
    for (const std::wstring& arg : args)
        if (arg.rfind(L"--", 0) == 0 || &arg != &args[0]) return UnknownArgument(kNewKeyHelp, arg);
    if (args.empty()) return Unusable(kNewKeyHelp, L"没有给出私钥文件");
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
