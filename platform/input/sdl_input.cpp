/*
 * Translates SDL events and the accelerometer into the queues of an InputModel. handle takes one
 * event at a time and maps keys and pad buttons to shared names, positions to bottom-left pixels
 * and sticks to named axes; poll adds the tilt. A desktop mouse is sent twice, as mouse events
 * and, for the left button, as finger 0, until a real touch screen reports. controllers_ holds the
 * open pads by instance id, and the destructor closes them along with the sensor.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input_model.h"

namespace platform {

namespace {
constexpr float kStickDeadZone = 0.12f;
constexpr float kStandardGravity = 9.80665f;

float stick(Sint16 raw) {
    // The raw range is lopsided: -32768 would come out just below -1, so it is clamped. A raw
    // 16384 reads as 0.5 and leaves as (0.5 - 0.12) / 0.88, about 0.43.
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kStickDeadZone) return 0;
    // Rescale past the dead zone so a light touch still steers gently.
    return std::copysign((std::abs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}
}  // namespace

SdlInput::SdlInput() {
    // SDL lists every joystick here; the ones it has no controller mapping for are passed over.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) openController(i);
    openAccelerometer();
}

SdlInput::~SdlInput() {
    // These calls need SDL still running, so this object must go before SDL is shut down.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
}

// Takes a device index, which can shift as pads come and go. The map is keyed by instance id,
// which stays with a pad while it is connected and is what the removal event carries.
void SdlInput::openController(int deviceIndex) {
    // SDL also announces the pads that were there at start; open each once.
    if (controllers_.count(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    // A pad that fails to open is left out of the map, so a later announcement can try it again.
    if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex))
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
}

void SdlInput::openAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            // Only the first accelerometer is tried. If opening it fails the pointer is null, and
            // poll then queues no tilt.
            accelerometer_ = SDL_SensorOpen(i);
            return;
        }
}

// Null means the key has no use here, and handle drops it.
const char* SdlInput::keyName(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_w:
            return "w";
        case SDLK_a:
            return "a";
        case SDLK_s:
            return "s";
        case SDLK_d:
            return "d";
        case SDLK_SPACE:
            return "space";
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return "boost";
        case SDLK_ESCAPE:
            return "back";  // the desktop's stand-in for the device back key
        case SDLK_AC_BACK:
            return "back";
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "return";
        case SDLK_r:
            return "r";  // puts a stuck car back on the road
        default:
            return nullptr;
    }
}

// Most names are shared with keyName, so a reader of "back" or "space" need not know which device
// sent it; "pause" comes only from the pad.
const char* SdlInput::padButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return "return";  // the screen's default button
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return "back";
        case SDL_CONTROLLER_BUTTON_START:
            return "pause";
        case SDL_CONTROLLER_BUTTON_X:
            return "space";  // the handbrake
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "boost";  // a tap of the boost button
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "right";
        default:
            return nullptr;
    }
}

void SdlInput::handle(const SDL_Event& e, InputModel& input, int w, int h, float scale) {
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Nothing in handle clears this again: from the first finger event on, mouse buttons
            // and motion are ignored.
            touchScreen_ = true;
            // Finger coordinates are normalised with y down; the game's touches start
            // at the bottom-left.
            const Vec2 p(e.tfinger.x * static_cast<float>(w) * scale,
                         (1 - e.tfinger.y) * static_cast<float>(h) * scale);
            const int id = static_cast<int>(e.tfinger.fingerId);
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            input.queueTouch(id, phase, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: {
            // Once a touch screen speaks, it is the pointer; SDL's mouse echoes of its
            // fingers are dropped too.
            if (touchScreen_ || (e.type == SDL_MOUSEMOTION ? e.motion.which : e.button.which) == SDL_TOUCH_MOUSEID)
                break;
            const int mx = e.type == SDL_MOUSEMOTION ? e.motion.x : e.button.x;
            const int my = e.type == SDL_MOUSEMOTION ? e.motion.y : e.button.y;
            // SDL counts y down from the top. In a window 600 high with scale 2, a mouse at y 100
            // lands at (600 - 100) * 2 = 1000.
            const Vec2 p(static_cast<float>(mx) * scale, static_cast<float>(h - my) * scale);
            {
                // Buttons by the desktop numbering: 0 left, 1 right, 2 middle.
                const int button = e.type == SDL_MOUSEMOTION              ? -1
                                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : 0;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    input.queueMousePress(button, p);
                else if (e.type == SDL_MOUSEBUTTONUP)
                    input.queueMouseRelease(button, p);
                else
                    input.queueMouseMotion(p);
            }
            // The right and middle buttons end here; only the left one goes on to act as a finger.
            if (e.type != SDL_MOUSEMOTION && e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseDown_ = true;
                input.queueTouch(0, TouchPhase::Began, p);
            } else if (e.type == SDL_MOUSEBUTTONUP) {
                // A release counts only if its press was seen. After the mouse left the window
                // with the button down, the touch is already cancelled and must not end a second
                // time.
                if (mouseDown_) input.queueTouch(0, TouchPhase::Ended, p);
                mouseDown_ = false;
            } else if (mouseDown_) {
                // Motion with no button held is not sent as a touch, since a finger cannot hover.
                input.queueTouch(0, TouchPhase::Moved, p);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // A finger dragged off the screen is lost, as the mouse leaving the window.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && !touchScreen_) {
                int mx = 0, my = 0;
                // The leave event carries no position, so the last known one is asked for.
                SDL_GetMouseState(&mx, &my);
                input.queueMouseLeave(Vec2(static_cast<float>(mx) * scale, static_cast<float>(h - my) * scale));
            }
            // The drag is cancelled rather than ended, so it need not pass for a finished tap.
            // Clearing mouseDown_ keeps the later release from being sent as well.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE && mouseDown_) {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                input.queueTouch(0, TouchPhase::Cancelled,
                                 Vec2(static_cast<float>(mx) * scale, static_cast<float>(h - my) * scale));
                mouseDown_ = false;
            }
            break;
        case SDL_MOUSEWHEEL: {
            // With a flipped wheel direction SDL reports the opposite sign, which is undone here.
            // preciseY keeps the fractions of a notch that smooth wheels and trackpads send.
            const float dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
            // One notch reads as 0.1, as players of desktop builds expect.
            input.queueAxis(kScrollWheelAxis, dy * 0.1f);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is no new press, and passing it on would keep marking the keyboard as
            // the device last used.
            if (e.key.repeat) break;
            if (const char* name = keyName(e.key.keysym.sym)) input.queueKey(name, e.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added pad `which` is a device index; for a removed one, below, it is the
            // instance id.
            openController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                // An axis keeps its value until it is set again, so a pad unplugged at full
                // throttle would otherwise drive on.
                input.queueAxis("gamepad steer", 0);
                input.queueAxis("gamepad throttle", 0);
                input.queueAxis("gamepad brake", 0);
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Triggers pass through the same dead zone as the stick. The 0.5 below is compared
            // after rescaling, so it takes a raw push of 0.5 * 0.88 + 0.12 = 0.56 to count as use
            // of the pad.
            const float value = stick(e.caxis.value);
            // A stick or trigger pushed well over is the pad in use (its hints name the pad).
            if (std::abs(value) > 0.5f) input.queueDeviceUse(InputDevice::Gamepad);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    input.queueAxis("gamepad steer", steer_ = value);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    input.queueAxis("gamepad throttle", throttle_ = std::max(0.0f, value));
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    input.queueAxis("gamepad brake", brake_ = std::max(0.0f, value));
                    break;
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons without a name are dropped, and so do not count as using the pad either.
            if (const char* name = padButtonName(e.cbutton.button))
                input.queueKey(name, e.type == SDL_CONTROLLERBUTTONDOWN, InputDevice::Gamepad);
            break;
        default:
            break;
    }
}

void SdlInput::poll(InputModel& input) {
    // The window also reports the mouse as finger 0 for the UI.
    input.setMouseTouchFinger(0);
    if (!accelerometer_) return;
    float g[3] = {0, 0, 0};
    // On a failed read nothing is queued and the axis keeps its last tilt. Otherwise the value
    // follows the sine of the angle: 4.9 on the x axis gives about 0.5, a turn of 30 degrees.
    if (SDL_SensorGetData(accelerometer_, g, 3) != 0) return;
    // Held in landscape, the phone's x axis is gravity's sideways part: a full quarter
    // turn reads as 1.
    input.queueAxis("tilt", std::clamp(g[0] / kStandardGravity, -1.0f, 1.0f));
}

}  // namespace platform
