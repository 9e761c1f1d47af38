#pragma once
// What the player's devices say this frame, as data: touches, keys and named axes.
// Devices (or a script) queue events; the engine applies them when the frame begins,
// so every component of a frame sees the same input.
#include <map>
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

// The device back key.
inline constexpr std::string_view kBackKey = "back";
inline constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";

class InputModel {
public:
    // --- fed by devices or a script, applied at the next frame's start ---
    void queueTouch(int fingerId, TouchPhase phase, Vec2 position);
    void queueKey(std::string_view key, bool down);
    // An axis keeps its value until it is set again; the scroll wheel is an impulse
    // that falls back to 0 after one frame.
    void queueAxis(std::string_view axis, float value);

    // --- read by components ---
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch* touch(int index) const;
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    float axis(std::string_view name) const;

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
    std::map<std::string, KeyState, std::less<>> keys_;
    std::map<std::string, float, std::less<>> axes_;
};

const char* touchPhaseName(TouchPhase phase);
bool parseTouchPhase(std::string_view text, TouchPhase& phase);

}  // namespace platform
