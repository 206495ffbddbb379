// What follows a download: the start of the downloaded file when "下载后运行软件"
// asks for it, and the completion message.
#pragma once
#include <windows.h>

#include <string>

#include "download/download_view.h"
#include "download/messages.h"
#include "sys/held_file.h"
#include "sys/win_handle.h"

namespace download {

// A downloaded file to start: its path, the catalog's parameter, the folder it
// starts in (the download directory) and the window that owns what Windows shows
// for it (the question for administrator rights, Windows Installer).
struct FileToStart {
    std::wstring path;
    std::wstring parameter;
    std::wstring directory;
    HWND owner;
    sys::SharedHold held;  // the file as it was checked, kept from others until it has been started
};

// Opens the file through the shell ("open"), shown normally, without waiting for it
// to end (at most 1000 ms for it to be ready for input). A file that cannot be
// started is said so, with the reason; a user who declined Windows' question for
// administrator rights has decided, and is not told. Answers the started process
// when Windows names one.
sys::Handle StartDownloadedFile(DownloadView& view, const FileToStart& file);

// In a multi-task run: starts the file once the one started before it in turn has
// ended (two installers at once fail: Windows Installer refuses the second), at once
// when none runs. The run goes on meanwhile; a file whose window has closed by its
// turn is not started.
void StartInTurn(DownloadView& view, const FileToStart& file);

// title + " 下载完成！"; "下载完成！" for an empty title (the multi-task flow).
void ShowCompletionMessage(DownloadView& view, const std::wstring& title);

}  // namespace download
