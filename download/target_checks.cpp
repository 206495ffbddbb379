/*
 * Sends the link check and the attachment hand-off to a test's replacement when one is set, and to
 * the sys functions otherwise. Each setter returns the one it replaced; setting null makes the sys
 * function answer again.
 */
#include "download/target_checks.h"

#include "sys/held_file.h"

namespace download {

namespace {

// Both start null, so the sys functions answer until a setter is called.
LinkProbe linkProbe = nullptr;
AttachmentStep attachmentStep = nullptr;

}  // namespace

bool IsLink(const std::wstring& path) {
    return linkProbe ? linkProbe(path) : sys::IsReparsePoint(path);
}

sys::AttachmentVerdict HandToWindows(const std::wstring& localPath, const std::wstring& source) {
    return attachmentStep ? attachmentStep(localPath, source) : sys::SaveAsDownloaded(localPath, source);
}

LinkProbe SetLinkProbe(LinkProbe probe) {
    LinkProbe replaced = linkProbe;
    linkProbe = probe;
    return replaced;
}

AttachmentStep SetAttachmentStep(AttachmentStep step) {
    AttachmentStep replaced = attachmentStep;
    attachmentStep = step;
    return replaced;
}

}  // namespace download
