#include "form/fonts.h"

#include <map>
#include <string>

namespace form {

namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceInstalled(const wchar_t* face) {
    LOGFONTW lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(dc, &lf, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

const std::wstring& UiFace() {
    static std::wstring face = [] {
        // The usual Chinese UI faces of Windows first; then what a Windows without
        // them (or Wine) has: Micro Hei before Zen Hei, whose small sizes lose strokes
        // in GDI; the system's own GUI face as the last resort.
        const wchar_t* candidates[] = {L"Microsoft YaHei UI",  L"Microsoft YaHei",  L"SimSun", L"NSimSun",
                                       L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei"};
        for (const wchar_t* c : candidates)
            if (FaceInstalled(c)) return std::wstring(c);
        LOGFONTW lf = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        return std::wstring(lf.lfFaceName);
    }();
    return face;
}

}  // namespace

HFONT UiFont(int pixelHeight, bool bold) {
    static std::map<int, HFONT> fonts;  // UI thread only
    int key = pixelHeight * 2 + (bold ? 1 : 0);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    HFONT f = CreateFontW(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                          DEFAULT_PITCH, UiFace().c_str());
    fonts[key] = f;
    return f;
}

}  // namespace form
