#include "download/target_directory.h"

#include <windows.h>
#include <shlwapi.h>

#include "download/target_drive.h"
#include "sys/folder_rights.h"
#include "sys/registry.h"
#include "sys/text.h"
#include "sys/win_handle.h"

namespace download {

namespace {

const wchar_t kKey[] = L"SOFTWARE\\ZovVuo";
const wchar_t kValue[] = L"ZovPath";
const wchar_t kAutomaticFolder[] = L"\\ZEZurarozu";
const wchar_t kRemovableQuestion[] =
    L"您选择将镜像保存到U盘,是否确认选择？\r\n注意:部分低速劣质U盘可能导致下载缓慢/"
    L"程序卡死无响应,不建议下载保存至U盘！";
const wchar_t kCannotWrite[] = L"无法写入数据,请重新选择！";

// "D:\" for "D:\Images"; empty for an empty path.
std::wstring DriveRoot(const std::wstring& path) {
    return path.empty() ? std::wstring() : std::wstring{path[0], L':', L'\\'};
}

wchar_t UpperLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? wchar_t(c - L'a' + L'A') : c;
}

int64_t FreeKiB(const std::wstring& root) {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr)) return -1;
    return int64_t(available.QuadPart / 1024);
}

// Asking an empty card reader or floppy about its volume must not stop the program
// with the system's "no disk" box.
class QuietDriveErrors {
public:
    // SetErrorMode tells the old mode only by setting a new one.
    QuietDriveErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
        SetErrorMode(previous_ | SEM_FAILCRITICALERRORS);
    }
    ~QuietDriveErrors() { SetErrorMode(previous_); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

private:
    UINT previous_;
};

bool WriteMachineSetting(const std::wstring& directory) {
    return sys::WriteRegistryText(sys::kLocalMachine, kKey, kValue, directory);
}

MachineSettingWriter machineWriter = WriteMachineSetting;

std::wstring UserSetting() {
    return sys::ReadRegistryText(sys::kCurrentUser, std::wstring(kKey) + L"\\" + kValue);
}

// The user's value first (where the directory is kept when the machine's settings are
// closed to the user), then the machine's, which a distributor may have set.
std::wstring StoredDirectory() {
    std::wstring user = UserSetting();
    return sys::IsBlank(user) ? sys::ReadRegistryText(sys::kLocalMachine, std::wstring(kKey) + L"\\" + kValue)
                              : user;
}

// The machine's value, and the user's when the machine's is refused or the user has
// one already (it is read first, so it must follow every choice). A write that fails
// is ignored: the directory still holds for this run.
void Remember(const std::wstring& directory) {
    if (!machineWriter(directory) || !sys::IsBlank(UserSetting()))
        sys::WriteRegistryText(sys::kCurrentUser, kKey, kValue, directory);
}

}  // namespace

std::wstring DetermineDownloadDirectory() {
    QuietDriveErrors quiet;
    std::wstring stored = StoredDirectory();
    std::wstring directory;
    if (IsUsableStoredDirectory(stored)) {
        directory = QualifyPath(stored);
    } else {
        std::wstring drive = ChooseDownloadDrive();
        if (!drive.empty()) directory = QualifyPath(drive + kAutomaticFolder);
    }
    Remember(directory);
    return directory;
}

bool IsUsableStoredDirectory(const std::wstring& path) {
    if (sys::IsBlank(path) || !DriveRootExists(path) || !DriveRootWritable(path)) return false;
    return !FileSystemUnfitForStoredDirectory(DriveFileSystemName(path));
}

std::wstring ChooseDownloadDrive() {
    QuietDriveErrors quiet;
    std::vector<DriveFacts> drives;
    DWORD present = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(present & (1u << i))) continue;
        DriveFacts d;
        d.letter = wchar_t(L'A' + i);
        UINT type = GetDriveTypeW(DriveRoot(std::wstring(1, d.letter)).c_str());
        d.kind = type == DRIVE_FIXED       ? DriveKind::Fixed
                 : type == DRIVE_REMOVABLE ? DriveKind::Removable
                                           : DriveKind::Other;
        drives.push_back(d);
    }
    DriveKind visit = KindToVisit(drives);
    for (DriveFacts& d : drives) {
        if (d.kind != visit) continue;
        std::wstring root = DriveRoot(std::wstring(1, d.letter));
        d.fileSystem = DriveFileSystemName(root);
        d.isWindowsDrive = IsWindowsDrive(root);
        // Drives already out get no probe file written to them.
        if (FileSystemExcludedFromChoice(d.fileSystem) || d.isWindowsDrive) continue;
        d.rootWritable = DriveRootWritable(root);
        if (d.rootWritable) d.freeKiB = FreeKiB(root);
    }
    return ChooseDownloadDrive(drives);
}

bool DriveRootExists(const std::wstring& path) {
    std::wstring root = DriveRoot(path);
    return !root.empty() && PathIsDirectoryW(root.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

bool DriveRootWritable(const std::wstring& path) {
    if (path.empty()) return false;
    std::wstring probe = DriveRoot(path) + L"TEMP.log";
    sys::FileHandle created(
        CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (created) {
        created.reset();
        DeleteFileW(probe.c_str());
        return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
    // Someone's own TEMP.log: being able to write to it answers the question, and it
    // is neither emptied nor removed.
    sys::FileHandle existing(CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return bool(existing);
}

std::wstring DriveFileSystemName(const std::wstring& path) {
    std::wstring root = DriveRoot(path);
    if (root.empty()) return {};
    wchar_t volume[MAX_PATH + 1] = {}, fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0, maxComponent = 0;
    if (!GetVolumeInformationW(root.c_str(), volume, MAX_PATH + 1, &serial, &maxComponent, nullptr,
                               fileSystem, MAX_PATH + 1))
        return {};
    return fileSystem;
}

bool IsWindowsDrive(const std::wstring& path) {
    wchar_t windows[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    return !path.empty() && n > 0 && n < MAX_PATH && UpperLetter(path[0]) == UpperLetter(windows[0]);
}

std::wstring QualifyPath(const std::wstring& path) {
    wchar_t qualified[MAX_PATH] = {};
    return PathSearchAndQualifyW(path.c_str(), qualified, MAX_PATH) ? std::wstring(qualified) : path;
}

std::wstring VirtualFolderMessage(const std::wstring& name) {
    return L"“" + name + L"”不是磁盘上的文件夹，下载的文件无法保存在那里。\r\n请选择磁盘上的一个文件夹。";
}

void SetDownloadDirectoryCommand(MessageView& view, std::wstring& downloadDirectory) {
    FolderChoice chosen = view.ChooseFolder(L"请选择保存目录:", downloadDirectory);
    if (chosen.path.empty()) {
        if (!chosen.name.empty()) view.Tell(VirtualFolderMessage(chosen.name), MessageKind::Warning);
        return;
    }
    ApplyChosenDownloadDirectory(view, chosen.path, IsOnRemovableDrive(chosen.path), downloadDirectory);
}

bool ApplyChosenDownloadDirectory(MessageView& view, const std::wstring& path, bool onRemovableDrive,
                                  std::wstring& downloadDirectory) {
    if (onRemovableDrive && !view.Ask(kRemovableQuestion, MessageView::Question::YesOrNoWarning))
        return false;
    // The folder itself too: a drive open to the user may hold a folder closed to them.
    bool folderWritable =
        GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES || sys::FolderWriteError(path) == 0;
    if (!DriveRootWritable(path) || !folderWritable) {
        view.Tell(kCannotWrite, MessageKind::Error);
        return false;
    }
    downloadDirectory = path;
    Remember(path);
    return true;
}

MachineSettingWriter SetMachineSettingWriter(MachineSettingWriter writer) {
    MachineSettingWriter previous = machineWriter;
    machineWriter = writer ? writer : WriteMachineSetting;
    return previous;
}

bool IsOnRemovableDrive(const std::wstring& path) {
    if (path.size() < 2) return false;
    return GetDriveTypeW((path.substr(0, 2) + L"\\").c_str()) == DRIVE_REMOVABLE;
}

}  // namespace download
