#pragma once
// The game's own pictures: buttons, icons and bar faces, defined as shapes and
// rasterised when the window opens. Scenes name them by these names.
#include <vector>

#include "platform/render/picture.h"

namespace app {

std::vector<platform::PictureDef> gamePictures();

}  // namespace app
