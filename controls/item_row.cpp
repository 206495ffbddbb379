/*
 * Decides by a row's button kind whether its button takes presses, whether it has a link, and
 * which picture the button shows for its state.
 */
#include "controls/item_row.h"

namespace controls {

bool ButtonAcceptsPress(ButtonKind kind) {
    return kind != ButtonKind::NoButton;
}

bool HasLink(ButtonKind kind) {
    return kind != ButtonKind::NoButton && kind != ButtonKind::Download;
}

ButtonPicture PictureFor(ButtonKind kind, HotState buttonState) {
    bool hot = buttonState == HotState::Hot || buttonState == HotState::Pressed;
    switch (kind) {
        case ButtonKind::NoButton:
            return ButtonPicture::None;
        case ButtonKind::Download:
            return hot ? ButtonPicture::I : ButtonPicture::H;
        default:
            return ButtonPicture::E;
    }
}

}  // namespace controls
