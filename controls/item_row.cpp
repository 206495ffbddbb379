#include "controls/item_row.h"

namespace controls {

bool ButtonAcceptsPress(ButtonKind kind) {
    switch (kind) {
        case ButtonKind::Unsupported:
        case ButtonKind::NoButton:
        case ButtonKind::UnsupportedNoLink:
            return false;
        default:
            return true;
    }
}

// The link of kind 6 is not drawn but still takes a press.
bool LinkAcceptsPress(ButtonKind kind) {
    switch (kind) {
        case ButtonKind::NoButton:
        case ButtonKind::DownloadPe:
        case ButtonKind::InstallNoLink:
        case ButtonKind::InstallWindows:
        case ButtonKind::Download:
            return false;
        default:
            return true;
    }
}

bool DrawsLink(ButtonKind kind) {
    return LinkAcceptsPress(kind) && kind != ButtonKind::UnsupportedNoLink;
}

ButtonPicture PictureFor(ButtonKind kind, HotState buttonState) {
    bool hot = buttonState == HotState::Hot || buttonState == HotState::Pressed;
    switch (kind) {
        case ButtonKind::Install:
        case ButtonKind::InstallNoLink:
            return hot ? ButtonPicture::B : ButtonPicture::A;
        case ButtonKind::NoButton:
            return ButtonPicture::None;
        case ButtonKind::DownloadPe:
            return hot ? ButtonPicture::D : ButtonPicture::C;
        case ButtonKind::InstallWindows:
            return hot ? ButtonPicture::G : ButtonPicture::F;
        case ButtonKind::Download:
            return hot ? ButtonPicture::I : ButtonPicture::H;
        default:
            return ButtonPicture::E;
    }
}

}  // namespace controls
