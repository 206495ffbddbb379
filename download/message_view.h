// What a download command says to the user and asks, in message boxes of caption
// "提示" that the window shows (app/main_window_view.cpp), and the folder it asks the
// user to choose; tests may record the calls. The flows' view is one; the folder
// command needs no more than this.
#pragma once
#include <string>

#include "download/messages.h"

namespace download {

// What the user chose in the folder browser: the folder's path, empty when cancelled
// or when the choice is no folder on a disk (the Recycle Bin, the Control Panel), which
// name then holds.
struct FolderChoice {
    std::wstring path;
    std::wstring name;
};

class MessageView {
public:
    virtual ~MessageView() = default;

    // Top-most unless said otherwise.
    virtual void Tell(const std::wstring& text, MessageKind kind, bool topMost = true) = 0;
    // A failure that may pass, with "重试" and "取消" (RetryOrCancel), a question with
    // "是" and "否" (YesOrNo), or one about a risky choice, with the warning icon
    // (YesOrNoWarning); true for 重试 or 是. Top-most.
    enum class Question { RetryOrCancel, YesOrNo, YesOrNoWarning };
    virtual bool Ask(const std::wstring& text, Question question) = 0;
    // The folder browser with the prompt, opened at the folder initial (none when it is
    // empty or not there).
    virtual FolderChoice ChooseFolder(const std::wstring& prompt, const std::wstring& initial) = 0;
};

}  // namespace download
