#pragma once
// What the player's devices say this frame, as data: touches, keys, named axes and the
// desktop mouse's events.
// Devices (or a script) queue events; the engine applies them when the frame begins,
// so every component of a frame sees the same input.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};       // pixels, origin at the bottom-left
    Vec2 deltaPosition{0, 0};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// The desktop mouse as the window reports it, origin at the bottom-left like touches.
// Only a desktop window sends these, so on a phone the mouse never stands in twice.
struct MouseEvent {
    enum class Kind { Press, Release, Motion, Leave };
    Kind kind = Kind::Motion;
    int button = -1;  // 0 left, 1 right, 2 middle; -1 for motion and leaving
    Vec2 position{0, 0};
    bool operator==(const MouseEvent&) const = default;
};

// The device back key.
inline constexpr std::string_view kBackKey = "back";

// What the player last used, so the game can name the right control in its hints: the
// touch screen (or the mouse standing in for a finger), the keyboard or a gamepad.
enum class InputDevice { Touch, Keyboard, Gamepad };
inline constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";

class InputModel {
public:
    // --- fed by devices or a script, applied at the next frame's start ---
    void queueTouch(int fingerId, TouchPhase phase, Vec2 position);
    // A key going down also counts as a use of `device` (a pad's buttons arrive as keys).
    void queueKey(std::string_view key, bool down, InputDevice device = InputDevice::Keyboard);
    // A use of a device that sends no key or touch of its own (a pad's stick or trigger).
    void queueDeviceUse(InputDevice device) { queuedDevice_ = device; }
    // An axis keeps its value until it is set again; the scroll wheel is an impulse
    // that falls back to 0 after one frame.
    void queueAxis(std::string_view axis, float value);
    void queueMousePress(int button, Vec2 position) {
        queuedMouse_.push_back({MouseEvent::Kind::Press, button, position});
        queuedDevice_ = InputDevice::Touch;
    }
    void queueMouseRelease(int button, Vec2 position) {
        queuedMouse_.push_back({MouseEvent::Kind::Release, button, position});
    }
    void queueMouseMotion(Vec2 position) { queuedMouse_.push_back({MouseEvent::Kind::Motion, -1, position}); }
    void queueMouseLeave(Vec2 lastPosition) { queuedMouse_.push_back({MouseEvent::Kind::Leave, -1, lastPosition}); }
    // The device also reports the mouse as the touch with this finger id (for the UI).
    void setMouseTouchFinger(int fingerId) { mouseTouchFinger_ = fingerId; }

    // --- read by components ---
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* touch(int index) const;
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    float axis(std::string_view name) const;
    // The mouse's events of this frame, in the order they came.
    const std::vector<MouseEvent>& mouseEvents() const { return mouseEvents_; }
    // The finger id under which the mouse is also a touch, if it is: where the mouse
    // stands in for a finger, that touch is left to the mouse events so that one click
    // is not seen twice.
    std::optional<int> mouseTouchFinger() const { return mouseTouchFinger_; }
    // The device the player used last, as of this frame; a run starts on the touch screen.
    InputDevice lastDevice() const { return lastDevice_; }

    // Called by the engine as the frame begins.
    void beginFrame();

private:
    struct QueuedTouch {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    struct KeyState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    std::vector<Touch> touches_;
    std::vector<QueuedTouch> queuedTouches_;
    std::vector<std::pair<std::string, bool>> queuedKeys_;
    std::vector<std::pair<std::string, float>> queuedAxes_;
    std::vector<MouseEvent> mouseEvents_, queuedMouse_;
    std::optional<int> mouseTouchFinger_;
    std::optional<InputDevice> queuedDevice_;
    InputDevice lastDevice_ = InputDevice::Touch;
    std::map<std::string, KeyState, std::less<>> keys_;
    std::map<std::string, float, std::less<>> axes_;
};

const char* touchPhaseName(TouchPhase phase);
bool parseTouchPhase(std::string_view text, TouchPhase& phase);

}  // namespace platform
