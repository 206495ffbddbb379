// One row of the item list: what it shows, and which of its hot areas (the picture
// button and the "下载到本地" link) are drawn and can be pressed for each kind.
#pragma once
#include <cstdint>
#include <string>

#include "sys/file_bytes.h"

namespace controls {

// Picks the button picture and the link; any other value behaves as "other": the grey
// picture, which takes a press, and the link.
enum class ButtonKind : int32_t {
    NoButton = 3,  // item without a download address
    Download = 8,  // item with a download address
};

// State of a hot area; 0 only in copies handed out by GetItem.
enum class HotState : int32_t { None = 0, Normal = 1, Hot = 2, Pressed = 3 };

enum class RowLook : int32_t { Normal = 0, Selected = 1, Hovered = 2 };

// x, y, width, height in row coordinates.
struct RowRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RowRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct ItemRow {
    sys::SharedBytes icon;
    std::wstring title;
    std::wstring secondText;  // never set; carried for GetItem
    int32_t number = 0;
    std::wstring description;  // may hold CR LF
    std::wstring secondaryText;
    std::wstring extraText;
    HotState buttonState = HotState::Normal;
    HotState labelState = HotState::Normal;
    RowRect buttonRect;    // stored by each draw; zero until the row is first drawn
    bool textCut = false;  // stored by each draw: the title or description ends in "…"
    ButtonKind kind = ButtonKind::NoButton;
    std::wstring state;      // whether the item is installed, shown after the title; may be empty
    bool updatable = false;  // the state offers an update: drawn so that it stands out
};

bool ButtonAcceptsPress(ButtonKind kind);
// The "下载到本地" link is drawn and takes a press.
bool HasLink(ButtonKind kind);

// The nine button pictures; None for a kind without button.
enum class ButtonPicture { None, A, B, C, D, E, F, G, H, I };
ButtonPicture PictureFor(ButtonKind kind, HotState buttonState);

}  // namespace controls
