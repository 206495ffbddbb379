/*
 * Asks for one line of text in a modal dialog built in memory. AskText writes the template through
 * TemplateWriter and runs it with DialogBoxIndirectParamW, passing a local Ask; AskProc keeps its
 * address and, on OK or Cancel, copies the edit box's text into it. Only an IDOK ending hands the
 * text back.
 */
#include "form/input_box.h"

#include <vector>

#include "form/fonts.h"

namespace form {

namespace {

const int kEditId = 100;

struct Ask {
    std::wstring prompt;
    std::wstring text;
};

// Builds a dialog template in memory: prompt, edit box, OK and Cancel.
class TemplateWriter {
public:
    void Word(WORD w) { data_.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const wchar_t* s) {
        for (; *s; ++s) Word(*s);
        Word(0);
    }
    // Each item must start on a DWORD boundary; an odd count of words gets one zero word.
    void Align() {
        if (data_.size() % 2) Word(0);
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const wchar_t* text) {
        Align();
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Word(x), Word(y), Word(cx), Word(cy), Word(id);
        // 0xFFFF then an ordinal names a predefined class: 0x0080 button, 0x0081 edit, 0x0082
        // static.
        Word(0xFFFF), Word(cls);
        Text(text);
        Word(0);
    }
    std::vector<WORD>& Data() { return data_; }

private:
    std::vector<WORD> data_;
};

INT_PTR CALLBACK AskProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_INITDIALOG: {
            // lp is AskText's &ask, kept for WM_COMMAND.
            SetWindowLongPtrW(dlg, DWLP_USER, lp);
            SetForegroundWindow(dlg);
            SetFocus(GetDlgItem(dlg, kEditId));
            // FALSE keeps the focus just given to the edit box.
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
                auto* ask = reinterpret_cast<Ask*>(GetWindowLongPtrW(dlg, DWLP_USER));
                HWND edit = GetDlgItem(dlg, kEditId);
                int n = GetWindowTextLengthW(edit);
                ask->text.assign(n + 1, L'\0');
                // Sized to what was copied: for "abc", n is 3, the buffer 4, and 3 characters
                // stay.
                ask->text.resize(GetWindowTextW(edit, &ask->text[0], n + 1));
                EndDialog(dlg, LOWORD(wp));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

bool AskText(HWND owner, const std::wstring& prompt, const std::wstring& title, bool masked,
             std::wstring& text) {
    TemplateWriter t;
    // DS_SETFONT requires the point size and face written after the title.
    t.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    // Must match the four Item calls below.
    t.Word(4);  // items
    t.Word(0), t.Word(0), t.Word(200), t.Word(72);
    t.Word(0);  // no menu
    t.Word(0);  // default class
    t.Text(title.c_str());
    t.Word(9);
    t.Text(L"SimSun");
    t.Item(SS_LEFT, 8, 8, 184, 12, 0xFFFF, 0x0082, prompt.c_str());
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (masked ? ES_PASSWORD : 0), 8, 24, 184, 14, kEditId,
           0x0081, L"");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 48, 50, 16, IDOK, 0x0080, L"确定");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 142, 48, 50, 16, IDCANCEL, 0x0080, L"取消");
    Ask ask{prompt, L""};
    INT_PTR r =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.Data().data()),
                                owner, AskProc, reinterpret_cast<LPARAM>(&ask));
    if (r != IDOK) return false;
    text = ask.text;
    return true;
}

}  // namespace form
