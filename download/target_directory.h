// The one directory every item is saved into: settled at each catalog load from the
// remembered value or the best drive, changeable from the menu, remembered in the
// registry (ZovPath of SOFTWARE\ZovVuo: the machine's, or the user's own where the
// machine's is closed to the user).
#pragma once
#include <string>

#include "download/message_view.h"

namespace download {

// The remembered directory (the user's value, else the machine's) when its drive is
// fit, else "<best drive>\ZEZurarozu", else empty; written back to the registry every
// time: to HKEY_LOCAL_MACHINE, and to HKEY_CURRENT_USER when that is refused or the
// user has a value already.
std::wstring DetermineDownloadDirectory();

// Only the drive of the path is judged, never the directory itself: it exists,
// its root can be written, and it is not FAT.
bool IsUsableStoredDirectory(const std::wstring& path);

// "D:" for the fixed, non-Windows, non-FAT16/32, writable drive with most free space
// (over 7 GiB); removable drives only when there is no fixed drive; empty when none.
std::wstring ChooseDownloadDrive();

// The drive root named by the path's first character is an existing directory.
bool DriveRootExists(const std::wstring& path);

// A probe file "<letter>:\TEMP.log" can be written at the root of the path's drive.
bool DriveRootWritable(const std::wstring& path);

// "NTFS", "FAT32", ... of the path's drive; empty when unknown.
std::wstring DriveFileSystemName(const std::wstring& path);

// The path's drive holds the Windows directory.
bool IsWindowsDrive(const std::wstring& path);

// The fully qualified form of the path; the path itself when it cannot be qualified.
std::wstring QualifyPath(const std::wstring& path);

// Why a choice that is no folder on a disk is refused.
std::wstring VirtualFolderMessage(const std::wstring& name);

// The menu command "设置下载目录": lets the user pick a folder through view, starting
// at the current one, and takes it; a choice that is no folder on a disk is refused,
// and said so through view.
void SetDownloadDirectoryCommand(MessageView& view, std::wstring& downloadDirectory);

// Takes a folder the user picked: asks first (through view) when it is on a removable
// drive, refuses it, and says so, when its drive root, or the folder itself, cannot be
// written. On success the directory is the path as given and is remembered; answers
// whether it was taken.
bool ApplyChosenDownloadDirectory(MessageView& view, const std::wstring& path, bool onRemovableDrive,
                                  std::wstring& downloadDirectory);

// Writes the machine's ZovPath; false when refused. Tests put a writer in its place
// that refuses, as Windows does for a user without administrator rights. Answers the
// writer replaced; null puts the program's own back.
using MachineSettingWriter = bool (*)(const std::wstring& directory);
MachineSettingWriter SetMachineSettingWriter(MachineSettingWriter writer);

// The drive named by the path's first two characters is removable.
bool IsOnRemovableDrive(const std::wstring& path);

}  // namespace download
