// Fonts for the form's own controls: one cached font per size and weight, in the
// first installed face with Chinese glyphs.
#pragma once
#include <windows.h>

namespace form {

HFONT UiFont(int pixelHeight, bool bold = false);

}  // namespace form
