#pragma once
// The player's devices through SDL, written into the input model as data: touches
// (origin bottom-left), the mouse as finger 0 where no touch screen exists and as
// mouse events (for the touch dispatcher's mouse stand-in), the scroll wheel, keys by
// the game's names, gamepads and the accelerometer tilt.
#include <SDL.h>

#include <map>

namespace platform {

class InputModel;

class SdlInput {
public:
    SdlInput();
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Turns one SDL event into input-model events. `windowWidth`/`windowHeight` are
    // the window's size in SDL's event units; `pixelScale` maps them to drawable pixels.
    void handle(const SDL_Event& event, InputModel& input, int windowWidth, int windowHeight, float pixelScale);
    // Values sampled rather than sent as events: the tilt sensor.
    void poll(InputModel& input);

private:
    void openController(int deviceIndex);
    void openAccelerometer();
    static const char* keyName(SDL_Keycode key);
    static const char* padButtonName(Uint8 button);

    bool touchScreen_ = false;  // a finger event has arrived
    bool mouseDown_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    SDL_Sensor* accelerometer_ = nullptr;
    float steer_ = 0, throttle_ = 0, brake_ = 0;
};

}  // namespace platform
