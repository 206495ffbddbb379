// Text at the edge of the drawing library. The program's text is UTF-16 already,
// so nothing is converted; these give GDI+ its zero-terminated buffer and bring
// its texts back as the program's own.
#pragma once
#include <string>
#include <vector>

namespace draw {

// The zero-terminated UTF-16 buffer GDI+ receives: the text's units and one zero.
// Its size minus one is the length in UTF-16 units that GDI+ is told.
std::vector<wchar_t> TextToWide(const std::wstring& text);

// A zero-terminated UTF-16 text from GDI+ (the codec descriptions) as a text of
// the program; a null address gives empty text.
std::wstring WideToOemText(const wchar_t* text);

}  // namespace draw
