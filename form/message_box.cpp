#include "form/message_box.h"

namespace form {

int ShowMessage(const std::wstring& text, UINT flags, bool topMost) {
    UINT style = flags | MB_TASKMODAL | (topMost ? MB_TOPMOST : 0);
    return MessageBoxW(nullptr, text.c_str(), L"提示", style);
}

}  // namespace form
