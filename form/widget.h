// The form's own control window: transparent label, picture box, picture button
// and tab page share one window class and differ by kind.
#pragma once
#include <windows.h>

#include <string>

#include "form/form.h"

namespace form {

enum class WidgetKind { Label, PictureBox, PictureButton, Page };

HWND CreateWidget(WidgetKind kind, HWND parent, int id, const RECT& bounds, const std::wstring& text,
                  const Look& look);

void SetWidgetPicture(HWND widget, const std::string& bytes, const std::string& hotBytes);
// Makes the widget a progress bar for assistive technology, at percent, and tells
// it of every change.
void SetWidgetProgress(HWND widget, int percent);
// Also serves the form window itself, whose colour its labels take.
void SetWidgetBackground(HWND window, COLORREF colour);
// The colour a child label without its own colour takes from this window.
COLORREF BackgroundOf(HWND window);

}  // namespace form
