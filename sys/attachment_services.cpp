#include "sys/attachment_services.h"

// The attachment services came with Windows XP SP2; the program asks for them at run
// time and does without them where they are missing.
#undef _WIN32_IE
#define _WIN32_IE _WIN32_IE_IE60SP2
#include <windows.h>
#include <shobjidl.h>

namespace sys {

namespace {

// The program's own client identity, by which Windows keeps what the user decided
// about its downloads apart from a browser's.
const GUID kClientGuid = {0x5d0c6a1e, 0x4f2b, 0x4c8e, {0x9a, 0x31, 0x7e, 0x52, 0xc4, 0x0b, 0x8d, 0x16}};
const CLSID kAttachmentServices = {
    0x4125dd96, 0xe03a, 0x4103, {0x8f, 0x70, 0xe0, 0x59, 0x7d, 0x80, 0x3b, 0x9c}};
const IID kAttachmentExecute = {0x73db1241, 0x1e85, 0x4581, {0x8e, 0x4f, 0xa8, 0x1e, 0x1d, 0x0f, 0x8c, 0x57}};

}  // namespace

AttachmentVerdict SaveAsDownloaded(const std::wstring& localPath, const std::wstring& sourceAddress) {
    IAttachmentExecute* attachment = nullptr;
    if (FAILED(CoCreateInstance(kAttachmentServices, nullptr, CLSCTX_INPROC_SERVER, kAttachmentExecute,
                                reinterpret_cast<void**>(&attachment))) ||
        !attachment)
        return AttachmentVerdict::Unavailable;
    HRESULT result = attachment->SetClientGuid(kClientGuid);
    if (SUCCEEDED(result)) result = attachment->SetLocalPath(localPath.c_str());
    if (SUCCEEDED(result)) result = attachment->SetSource(sourceAddress.c_str());
    if (SUCCEEDED(result)) result = attachment->Save();
    attachment->Release();
    // Save fails when the policy or the antivirus refuses the file (which it may
    // also have removed); a file that is gone is refused too.
    if (FAILED(result) || GetFileAttributesW(localPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return AttachmentVerdict::Blocked;
    return AttachmentVerdict::Saved;
}

}  // namespace sys
