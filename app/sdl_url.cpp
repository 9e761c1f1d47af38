#include <SDL.h>

#include "app/url_opener.h"

namespace app {

bool openUrlInSystem(const std::string& url, std::string& error) {
    // SDL starts the desktop's opener with the address as one argument; no shell sees it.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace app
