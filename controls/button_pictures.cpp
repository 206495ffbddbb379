/*
 * Gives the row buttons' pictures as bytes read straight from the program's own module. Each
 * picture value maps to an RCDATA resource id, and that resource is found, loaded and locked. The
 * function returns a view of its bytes, or an empty view for None, an unmapped value or any failed
 * lookup.
 */
#include "controls/button_pictures.h"

#include <windows.h>

#include "res/resource_ids.h"

namespace controls {

// Returns 0 for None and for any value the switch does not name; ButtonPictureBytes treats 0 as
// "no picture".
static int ResourceId(ButtonPicture picture) {
    switch (picture) {
        case ButtonPicture::A:
            return IDR_BUTTON_A;
        case ButtonPicture::B:
            return IDR_BUTTON_B;
        case ButtonPicture::C:
            return IDR_BUTTON_C;
        case ButtonPicture::D:
            return IDR_BUTTON_D;
        case ButtonPicture::E:
            return IDR_BUTTON_E;
        case ButtonPicture::F:
            return IDR_BUTTON_F;
        case ButtonPicture::G:
            return IDR_BUTTON_G;
        case ButtonPicture::H:
            return IDR_BUTTON_H;
        case ButtonPicture::I:
            return IDR_BUTTON_I;
        case ButtonPicture::None:
            break;
    }
    return 0;
}

// Resource memory stays mapped for the life of the program, so no copy is needed.
std::string_view ButtonPictureBytes(ButtonPicture picture) {
    int id = ResourceId(picture);
    if (!id) return {};
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    // The length comes from SizeofResource, because RCDATA has no terminator.
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

}  // namespace controls
