#include "download/messages.h"

namespace download {

const wchar_t kNoAddressMessage[] = L"下载地址为空！";
const wchar_t kNothingChosenMessage[] = L"请选择要下载的软件！";
const wchar_t kNoDownloadInfoMessage[] = L"下载信息错误！";
const wchar_t kCloseButtonQuestion[] = L"是否放弃当前正在下载退出程序？";
const wchar_t kSystemCloseQuestion[] = L"是否放弃当前正在下载的系统退出程序？";
const wchar_t kDownloaderMismatchMessage[] =
    L"下载组件文件被占用或已被改动,无法开始下载！\r\n请关闭其他正在下载的程序后重试。";

std::wstring FailureMessage(int64_t freeKiB, bool checksumPhaseSeen, const std::wstring& title,
                            const std::wstring& driveLetter) {
    if (!(freeKiB / 1024 > 100)) return driveLetter + L":\\空间不足,下载失败,请清理出大于10GB的空间后重试！";
    if (checksumPhaseSeen) return title + L" 文件损坏,校验失败,请重试！";
    return title + L" 下载失败,请重试！\r\n可能原因:\r\n1、下载连接失效或不稳定\r\n2、" + driveLetter +
           L":\\磁盘空间不足";
}

std::wstring CompletionMessage(const std::wstring& title) {
    return title.empty() ? L"下载完成！" : title + L" 下载完成！";
}

std::wstring UnsafeFileMessage(const std::wstring& title, const std::wstring& file) {
    std::wstring whose = title.empty() ? L"" : title + L" 的";
    return whose + L"文件名无效或指向下载目录之外,已拒绝下载：\r\n" + file;
}

std::wstring BatchSummaryMessage(int done, const std::vector<std::wstring>& failedTitles) {
    std::wstring text =
        L"完成 " + std::to_wstring(done) + L" 个，失败 " + std::to_wstring(failedTitles.size()) + L" 个：";
    for (const std::wstring& title : failedTitles) text += L"\r\n" + title;
    return text;
}

std::wstring StartFailureMessage(const std::wstring& path, const std::wstring& reason) {
    return L"文件已下载，但无法运行：\r\n" + path + L"\r\n" + reason;
}

std::wstring HashMismatchMessage(const std::wstring& title) {
    return L"文件校验失败,已删除：" + title;
}

std::wstring MalformedHashMessage(const std::wstring& title) {
    return L"校验值格式错误,无法下载：" + title;
}

const wchar_t kVerifyingText[] = L"正在校验文件…";

std::wstring UnsafeAddressMessage(const std::wstring& address) {
    return L"下载地址无效,已拒绝下载：\r\n" + address;
}

std::wstring FilledSystemText(const std::wstring& text, const std::wstring& fileName) {
    std::wstring filled;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
            ++i;
            if (i + 1 < text.size() && text[i + 1] >= L'0' && text[i + 1] <= L'9') ++i;
            filled += fileName;
        } else if (text[i] == L'\r' || text[i] == L'\n') {
            if (!filled.empty() && filled.back() != L' ') filled += L' ';
        } else {
            filled += text[i];
        }
    }
    while (!filled.empty() && filled.back() == L' ') filled.pop_back();
    return filled;
}

}  // namespace download
