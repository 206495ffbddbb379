/*
 * Shows the error box Guarded raises when its work throws.
 */
#include "form/guarded.h"

#include "form/message_box.h"

namespace form {

void SayNotDone() {
    ShowMessage(L"内存不足,操作未完成。", MB_OK | MB_ICONERROR);
}

}  // namespace form
