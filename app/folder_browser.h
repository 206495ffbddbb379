// The shell's folder browser, as the main window answers a download command's request
// for a folder (download::MessageView::ChooseFolder).
#pragma once
#include <windows.h>

#include <string>

#include "download/message_view.h"

namespace app {

// The browser with the prompt, owned by owner, opened at the folder initial (none when
// it is empty or not there). Needs COM started on the calling thread.
download::FolderChoice BrowseForFolder(HWND owner, const std::wstring& prompt, const std::wstring& initial);

}  // namespace app
