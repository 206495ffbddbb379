// The row buttons' pictures, carried in the program as PNG resources.
#pragma once
#include <string_view>

#include "controls/item_row.h"

namespace controls {

// The picture's PNG bytes; empty for None or when the program lacks the resource.
std::string_view ButtonPictureBytes(ButtonPicture picture);

}  // namespace controls
