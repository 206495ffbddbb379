// What Windows says of where a download goes and of the finished file: whether a path
// is a link (a symbolic link, junction or mount point), and whether its attachment
// services let the file through. Tests answer in Windows' place where Wine cannot (it
// makes no links and has no attachment services).
#pragma once
#include <string>

#include "sys/attachment_services.h"

namespace download {

bool IsLink(const std::wstring& path);

// Hands a finished download to Windows as a browser hands its downloads: it is
// marked with the address it came from and scanned.
sys::AttachmentVerdict HandToWindows(const std::wstring& localPath, const std::wstring& source);

// Each answers the one it replaces; null puts Windows' own back.
using LinkProbe = bool (*)(const std::wstring& path);
LinkProbe SetLinkProbe(LinkProbe probe);
using AttachmentStep = sys::AttachmentVerdict (*)(const std::wstring& localPath, const std::wstring& source);
AttachmentStep SetAttachmentStep(AttachmentStep step);

}  // namespace download
