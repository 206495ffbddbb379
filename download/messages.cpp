/*
 * Holds the texts the download flows show the user: fixed messages and causes, and builders that
 * fill in a title, path, size or failure. A Report pairs the full message for a message box with a
 * short cause, which the multi-task summary lists after each title, and a message kind.
 * DownloadFailureReport tries a cause the downloader named first, then a disk-space case, then a
 * checksum case, then a general message.
 */
#include "download/messages.h"

#include <cwchar>

namespace download {

const wchar_t kNoAddressMessage[] = L"下载地址为空！";
const wchar_t kNothingChosenMessage[] = L"请选择要下载的软件！";
const wchar_t kNoDownloadInfoMessage[] = L"下载信息错误！";
// A transfer that completes while the question is open is kept, not fetched again: the
// question says so, since that may happen while the user reads it.
const wchar_t kCloseButtonQuestion[] =
    L"是否放弃当前正在下载退出程序？\r\n(若下载在此期间已经完成,文件会保留,下次下载此项时校验后直接使用。)";
const wchar_t kSystemCloseQuestion[] =
    L"是否放弃当前正在下载的系统退出程序？\r\n(若下载在此期间已经完成,文件会保留,"
    L"下次下载此项时校验后直接使用。)";
const wchar_t kDownloaderMismatchMessage[] =
    L"下载组件文件被占用或已被改动,无法开始下载！\r\n请关闭其他正在下载的程序后重试。";
// The Cause texts are the short forms a Report carries beside its full message, as
// BatchSummaryMessage lists them after each failed title.
const wchar_t kDownloaderMismatchCause[] = L"下载组件文件被占用或已被改动";
const wchar_t kUnsafeFileCause[] = L"文件名无效或指向下载目录之外";
const wchar_t kUnsafeAddressCause[] = L"下载地址无效";
const wchar_t kHashMismatchCause[] = L"目录中的校验值与服务器上的文件不符";
const wchar_t kMissingFileCause[] = L"缺少 File";
const wchar_t kMalformedHashCause[] = L"校验值格式错误";
const wchar_t kVerifyingText[] = L"正在校验文件…";

namespace {

// A status of 0 leaves the text bare; 404 appends it in full-width brackets, as （404）.
std::wstring WithStatus(const wchar_t* text, int status) {
    return status ? text + (L"（" + std::to_wstring(status) + L"）") : std::wstring(text);
}

// A crash's status reads as Windows writes it (0xC0000005); a small one as a number.
std::wstring ExitStatusText(uint32_t code) {
    // Codes below 0x10000 print in decimal, such as 5 as "5"; from 65536 up they print as eight
    // upper-case hex digits, "0x00010000".
    if (code < 0x10000) return std::to_wstring(code);
    wchar_t hex[16];
    swprintf(hex, 16, L"0x%08X", code);
    return hex;
}

// What the downloader named, in the user's words; empty for the causes the
// design's own texts speak of.
std::wstring NamedCause(const Failure& f) {
    // Every cause not listed here, such as disk full, checksum or other, gives an empty text,
    // which sends DownloadFailureReport on to its own cases.
    switch (f.cause) {
        case Cause::NotFound:
            return WithStatus(L"服务器上没有这个文件", f.status);
        case Cause::Rejected:
            return WithStatus(L"服务器拒绝了下载请求", f.status);
        case Cause::ServerError:
            return WithStatus(L"服务器出错或正忙", f.status);
        case Cause::Unreachable:
            return L"无法连接到服务器";
        case Cause::ConnectionLost:
            return L"与服务器的连接一再中断";
        case Cause::TimedOut:
            return L"服务器长时间没有传来数据";
        case Cause::DownloaderDied:
            return L"下载程序意外退出（" + ExitStatusText(f.exitCode) + L"）";
        case Cause::CertificateUntrusted:
            return L"证书不受信任";
        case Cause::CertificateNameMismatch:
            return L"证书与服务器名称不符";
        case Cause::Downgrade:
            return L"服务器要求改用不加密的 http 下载,已拒绝";
        default:
            return {};
    }
}

}  // namespace

std::wstring RetryingNotice(const Failure& failure, int round, int rounds) {
    // Only a server error carries its status; an unreachable server has its own text, and any
    // other cause reads as a broken connection. Round 2 of 3 ends with （第 2 轮，共 3 轮）.
    std::wstring what = failure.cause == Cause::ServerError   ? WithStatus(L"服务器出错", failure.status)
                        : failure.cause == Cause::Unreachable ? L"无法连接到服务器"
                                                              : L"与服务器的连接中断";
    return what + L"，正在重试…（第 " + std::to_wstring(round) + L" 轮，共 " + std::to_wstring(rounds) +
           L" 轮）";
}

std::wstring SizeText(uint64_t bytes) {
    const uint64_t mib = 1u << 20, gib = uint64_t(1) << 30;
    if (bytes >= gib) {
        // Tenths of a GiB, rounded up, with a zero tenth left out: 1.5 GiB gives 15 tenths and
        // reads 1.5GB, exactly 2 GiB gives 20 and reads 2GB, and 1 GiB plus one byte reads 1.1GB.
        uint64_t tenths = (bytes * 10 + gib - 1) / gib;
        std::wstring text = std::to_wstring(tenths / 10);
        if (tenths % 10) text += L"." + std::to_wstring(tenths % 10);
        return text + L"GB";
    }
    // Below 1 GiB the size is whole MiB rounded up: one byte reads 1MB, and zero reads 0MB.
    return std::to_wstring(bytes ? (bytes + mib - 1) / mib : 0) + L"MB";
}

std::wstring SpaceMessage(const std::wstring& driveLetter, uint64_t neededBytes) {
    // Zero needed bytes means the need is unknown, and the message asks for 10GB instead.
    std::wstring needed = neededBytes ? SizeText(neededBytes) : L"10GB";
    return driveLetter + L":\\空间不足,下载失败,请清理出大于" + needed + L"的空间后重试！";
}

Report SpaceShortReport(const std::wstring& driveLetter, uint64_t neededBytes) {
    return {SpaceMessage(driveLetter, neededBytes), L"磁盘空间不足（需要 " + SizeText(neededBytes) + L"）",
            MessageKind::Warning};
}

Report DownloadFailureReport(const Failure& failure, int64_t freeKiB, bool checksumPhaseSeen,
                             const std::wstring& title, const std::wstring& driveLetter) {
    std::wstring named = NamedCause(failure);
    if (!named.empty()) return {title + L" 下载失败：" + named, named, MessageKind::Warning};
    // Space is low when free space is at most 100 MiB after whole-MiB division: 102400 and 103423
    // KiB both give 100 and count as low, while 103424 KiB gives 101 and does not.
    bool spaceLow = !(freeKiB / 1024 > 100);
    // A full disk always reads as a space shortage, and an unclassified failure does so only on a
    // low drive; both are checked before the checksum case.
    if (failure.cause == Cause::DiskFull || (failure.cause == Cause::Other && spaceLow))
        return {SpaceMessage(driveLetter, 0), L"磁盘空间不足", MessageKind::Warning};
    // A checksum failure, or any failure once the checksum phase was seen, is told as a corrupt
    // file to download again.
    if (failure.cause == Cause::Checksum || checksumPhaseSeen)
        return {title + L" 文件损坏,校验失败,请重试！", L"文件损坏,校验失败", MessageKind::Warning};
    return {title + L" 下载失败,请重试！\r\n可能原因:\r\n1、下载连接失效或不稳定\r\n2、" + driveLetter +
                L":\\磁盘空间不足",
            L"下载连接失效或不稳定", MessageKind::Warning};
}

std::wstring CompletionMessage(const std::wstring& title) {
    return title.empty() ? L"下载完成！" : title + L" 下载完成！";
}

std::wstring UnsafeFileMessage(const std::wstring& title, const std::wstring& file) {
    // An empty title drops the owner prefix, leaving the refusal and the File value.
    std::wstring whose = title.empty() ? L"" : title + L" 的";
    return whose + L"文件名无效或指向下载目录之外,已拒绝下载：\r\n" + file;
}

std::wstring BatchSummaryMessage(int done, const std::vector<std::pair<std::wstring, std::wstring>>& failed) {
    // Two done and one failure of title A with cause C give the counts line, then one line "A：C"
    // for each failure in order.
    std::wstring text =
        L"完成 " + std::to_wstring(done) + L" 个，失败 " + std::to_wstring(failed.size()) + L" 个：";
    for (const auto& [title, cause] : failed) text += L"\r\n" + title + L"：" + cause;
    return text;
}

std::wstring BatchCancelledMessage(const std::vector<std::wstring>& done) {
    if (done.empty()) return L"已取消下载,此前没有下载完成的软件。";
    std::wstring text = L"已取消下载。此前完成 " + std::to_wstring(done.size()) + L" 个：";
    for (size_t i = 0; i < done.size(); ++i) text += (i ? L"、" : L"") + done[i];
    return text;
}

std::wstring BatchRetryQuestion(const std::wstring& summary, int m) {
    return summary + L"\r\n\r\n是否重试失败的 " + std::to_wstring(m) + L" 个？";
}

std::wstring StartFailureMessage(const std::wstring& path, const std::wstring& reason) {
    return L"文件已下载，但无法运行：\r\n" + path + L"\r\n" + reason;
}

std::wstring HashMismatchMessage(const std::wstring& title) {
    return title +
           L" 已完整下载,但与目录中的校验值不符：目录给出的校验值与服务器上的文件不一致,"
           L"重新下载也无济于事。下载的文件已删除,请告知目录的发布者。";
}

std::wstring MissingFileMessage(const std::wstring& title) {
    return title + L" 无法下载：目录中此项缺少 File(保存的文件名)";
}

std::wstring MalformedHashMessage(const std::wstring& title) {
    return L"校验值格式错误,无法下载：" + title;
}

Report MissingDigestReport(const std::wstring& title) {
    return {title + L" 没有校验值，已拒绝下载", L"没有校验值", MessageKind::Error};
}

std::wstring MoveFailedMessage(const std::wstring& title, const std::wstring& target,
                               const std::wstring& reason) {
    return title + L" 已下载完成,但无法替换原有文件：\r\n" + target + L"\r\n" + reason +
           L"\r\n下载的文件已保留,关闭占用它的程序后再次下载即可直接使用。";
}

std::wstring MoveFailedCause(const std::wstring& reason) {
    return L"无法替换原有文件（" + reason + L"）";
}

// Given as the reason for a refusal when the per-user replacement folder is still open to other
// accounts.
const wchar_t kOthersMayChangeText[] = L"其他账户也可以改动这个文件夹";

Report UnwritableFolderReport(const std::wstring& folder, const std::wstring& reason) {
    return {L"无法写入下载目录：" + folder + L"\r\n" + reason, L"无法写入下载目录", MessageKind::Error};
}

std::wstring FolderReplacedMessage(const std::wstring& folder, const std::wstring& own) {
    return L"其他账户也可以改动下载目录：\r\n" + folder +
           L"\r\n本次运行改存到只有您(和管理员)能改动的目录：\r\n" + own;
}

Report OtherNamesReport(const std::wstring& title, const std::wstring& path) {
    return {title + L" 已拒绝下载：\r\n" + path + L"\r\n这个文件还有别的名称(硬链接),可能在别处被改动。",
            L"下载位置的文件还有别的名称", MessageKind::Error};
}

Report LinkRefusedReport(const std::wstring& title, const std::wstring& path) {
    return {title + L" 已拒绝下载：\r\n" + path + L"\r\n是链接或挂载点,不是普通的文件或文件夹。",
            L"下载位置是链接或挂载点", MessageKind::Error};
}

Report ShortNameReport(const std::wstring& title, const std::wstring& file) {
    return {title + L" 已拒绝下载：文件名 " + file + L" 是下载目录中另一个文件的短名称。",
            L"文件名指向另一个文件", MessageKind::Error};
}

Report ReplacedReport(const std::wstring& title, const std::wstring& target) {
    return {title + L" 校验后文件被替换,已删除,未使用：\r\n" + target, L"校验后文件被替换",
            MessageKind::Error};
}

Report BlockedReport(const std::wstring& title, const std::wstring& path) {
    return {title + L" 已被 Windows 安全检查拦截,不会运行：\r\n" + path, L"被 Windows 安全检查拦截",
            MessageKind::Warning};
}

std::wstring UnsafeAddressMessage(const std::wstring& address) {
    return L"下载地址无效,已拒绝下载：\r\n" + address;
}

// Makes a Windows error text fit on one line: its numbered inserts become the file name, and its
// line breaks become spaces.
std::wstring FilledSystemText(const std::wstring& text, const std::wstring& fileName) {
    std::wstring filled;
    for (size_t i = 0; i < text.size(); ++i) {
        // A % needs a digit from 1 to 9 after it and takes at most one more digit: %12 is one
        // insert, %123 leaves a literal 3 after the name, and a lone % or %0 stays as text.
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
            ++i;
            if (i + 1 < text.size() && text[i + 1] >= L'0' && text[i + 1] <= L'9') ++i;
            filled += fileName;
        } else if (text[i] == L'\r' || text[i] == L'\n') {
            // A break adds a space only when the text so far ends in another character, so CR LF
            // between lines gives one space and a leading break gives none; spaces left at the end
            // are trimmed before the text is returned.
            if (!filled.empty() && filled.back() != L' ') filled += L' ';
        } else {
            filled += text[i];
        }
    }
    while (!filled.empty() && filled.back() == L' ') filled.pop_back();
    return filled;
}

}  // namespace download
