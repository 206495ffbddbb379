// kqcatalog: the distributor's tool for catalogs, built from the program's own catalog
// code so that it reads a catalog exactly as the program does.
#include <windows.h>

#include "kqcatalog/commands.h"
#include "kqcatalog/console.h"
#include "sys/system_dlls.h"

namespace {

const wchar_t kHelp[] =
    L"用法: kqcatalog <命令> [参数],每个命令都有 --help\r\n"
    L"  check <目录文件或地址> [--key <branding.ini>] [--online] [--json]   检查目录\r\n"
    L"  fill <目录文件> [--files <文件夹>] [--only <条目>] [--dry-run] [--json]\r\n"
    L"                                         写入每个地址的校验值(SHA256=、x64SHA256= …)和 Bit=\r\n"
    L"  verify <目录文件或地址> [--files <文件夹>] [--json]          下载每个地址,与它的校验值比较\r\n"
    L"  sign <目录文件> --key <私钥.pem> [--keep-serial] [--force]   检查后签名目录\r\n"
    L"  newkey <私钥.pem>                                          生成新的签名密钥\r\n"
    L"  brand <branding.ini> <KorvelQuillbox.exe> <品牌版.exe>     生成品牌版程序\r\n"
    L"退出码: 0 完成/没有问题, 1 发现问题或被拒绝, 2 用法错误或无法读写";

}  // namespace

int wmain(int argc, wchar_t** argv) {
    sys::LoadDllsFromSystemDirectoryOnly();
    std::wstring command = argc > 1 ? argv[1] : L"";
    tool::Arguments args(argv + (argc > 1 ? 2 : argc), argv + argc);
    const struct {
        const wchar_t* name;
        int (*run)(const tool::Arguments&);
    } commands[] = {{L"check", tool::Check}, {L"fill", tool::Fill},     {L"verify", tool::Verify},
                    {L"sign", tool::Sign},   {L"newkey", tool::NewKey}, {L"brand", tool::Brand}};
    for (const auto& c : commands)
        if (command == c.name) return c.run(args);
    if (command == L"--help" || command == L"help") {
        tool::Out(kHelp);
        return tool::kDone;
    }
    return tool::Unusable(kHelp, command.empty() ? L"" : L"未知的命令: " + command);
}
