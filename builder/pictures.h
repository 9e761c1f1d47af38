#pragma once
// The game's own pictures: buttons, icons and bar faces, defined as shapes and
// rasterised when the window opens. They are content, like the scenes the rest of the
// builder writes; scenes name them by these names.
#include <vector>

#include "platform/render/picture.h"

namespace builder {

std::vector<platform::PictureDef> gamePictures();

}  // namespace builder
