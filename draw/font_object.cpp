#include "draw/font_object.h"

#include <vector>

#include "draw/font_family_object.h"
#include "draw/graphics_object.h"
#include "sys/gdi.h"

using namespace Gdiplus::DllExports;
using Gdiplus::Status;

namespace draw {

static int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names) {
    if (font->lfFaceName[0] != L'@')  // '@' marks the vertical-writing twin of a family
        reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(font->lfFaceName);
    // Returning nonzero keeps the enumeration going through every family.
    return 1;
}

// Families that may stand in for a missing one: the system's message font first,
// then the installed families made for Chinese text.
static std::vector<std::wstring> StandInCandidates() {
    std::vector<std::wstring> names;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        names.push_back(metrics.lfMessageFont.lfFaceName);
    LOGFONTW wanted = {};
    // Families offering the GB2312 character set are listed.
    wanted.lfCharSet = GB2312_CHARSET;
    HDC screen = ::GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, (FONTENUMPROCW)CollectFamily, (LPARAM)&names, 0);
    ::ReleaseDC(nullptr, screen);
    return names;
}

// Whether the family's own glyphs cover Chinese text. Linked fonts do not count:
// GDI+ may not draw through them.
static bool ShowsChinese(const std::wstring& family) {
    sys::MemoryDc dc(CreateCompatibleDC(nullptr));
    // A 16-pixel font of that name, made only to look up glyphs.
    sys::GdiObject font(CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                    family.c_str()));
    sys::SelectInScope withFont(dc.get(), font.get());
    WORD glyphs[2] = {};
    // Both characters must map, and neither may come back marked missing (0xFFFF).
    return GetGlyphIndicesW(dc.get(), L"下载", 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2 &&
           glyphs[0] != 0xFFFF && glyphs[1] != 0xFFFF;
}

static std::wstring ChooseStandIn() {
    std::wstring firstInstalled;
    for (const auto& name : StandInCandidates()) {
        FontFamilyObject family;
        // A family GDI+ cannot load is skipped whatever GDI says of it.
        if (family.CreateFromName(name) != Gdiplus::Ok) continue;
        if (ShowsChinese(name)) return name;
        if (firstInstalled.empty()) firstInstalled = name;
    }
    // With no candidate showing Chinese, the first that loads is used.
    return firstInstalled;
}

// Chosen once: the search walks the installed fonts, and rows make fonts often.
static const std::wstring& StandInFamily() {
    // Initialised on first use only, with concurrent first calls waiting for that one
    // initialisation.
    static const std::wstring name = ChooseStandIn();
    return name;
}

void FontObject::Release() {
    if (font_) GdipDeleteFont(font_);
    font_ = nullptr;
}

Status FontObject::Create(const std::wstring& familyName, float emSize, int style, int unit) {
    FontFamilyObject family;
    family.CreateFromName(familyName);
    if (!family.GetHandle()) family.CreateFromName(StandInFamily());
    Gdiplus::GpFont* out = nullptr;
    // style and unit are GDI+ FontStyle and Unit values passed as ints.
    Status s = GdipCreateFont(family.GetHandle(), emSize, style, static_cast<Gdiplus::Unit>(unit), &out);
    SetHandle(out);
    return s;
}

Status FontObject::CreateFromDC(HDC dc) {
    Gdiplus::GpFont* out = nullptr;
    Status s = GdipCreateFontFromDC(dc, &out);
    SetHandle(out);
    return s;
}

void FontObject::SetHandle(Gdiplus::GpFont* font) {
    Release();
    font_ = font;
}

Status FontObject::GetStyle(int& style) {
    return GdipGetFontStyle(font_, &style);
}

Status FontObject::GetSize(float& emSize) {
    return GdipGetFontSize(font_, &emSize);
}

Status FontObject::GetUnit(int& unit) {
    Gdiplus::Unit u = Gdiplus::UnitWorld;
    Status s = GdipGetFontUnit(font_, &u);
    unit = u;
    return s;
}

// The height depends on the graphics' resolution, so the graphics must be given.
Status FontObject::GetHeight(GraphicsObject& graphics, float& height) {
    return GdipGetFontHeight(font_, graphics.GetHandle(), &height);
}

}  // namespace draw
