/*
 * Collects input as it arrives and turns it into one steady picture per frame. The queue methods
 * only append; beginFrame applies what has gathered to touches, keys, mouse events, axes and the
 * last device, and the getters read that result. Something queued in mid-frame therefore shows
 * only after the next beginFrame. Touch events that would hide a press or an end stay queued for a
 * later frame.
 */
#include "platform/input/input_model.h"

#include <algorithm>

namespace platform {

void InputModel::queueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    queuedTouches_.push_back({fingerId, phase, position});
    // Only a finger going down counts as using the device; if several uses are queued in one
    // frame, the last one wins.
    if (phase == TouchPhase::Began) queuedDevice_ = InputDevice::Touch;
}

void InputModel::queueKey(std::string_view key, bool down, InputDevice device) {
    queuedKeys_.emplace_back(std::string(key), down);
    if (down) queuedDevice_ = device;
}

void InputModel::queueAxis(std::string_view axis, float value) { queuedAxes_.emplace_back(std::string(axis), value); }

const Touch* InputModel::touch(int index) const {
    // The pointer leads into touches_, so it must not be kept past the next beginFrame.
    return index >= 0 && index < touchCount() ? &touches_[static_cast<std::size_t>(index)] : nullptr;
}

bool InputModel::key(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.held;
}
bool InputModel::keyDown(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.down;
}
bool InputModel::keyUp(std::string_view name) const {
    auto it = keys_.find(name);
    return it != keys_.end() && it->second.up;
}
float InputModel::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void InputModel::beginFrame() {
    // A touch that ended last frame is gone; one that did nothing since is stationary.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    // A finger can only go down or come up once a frame: a press and a release queued
    // together (a quick tap, a click from a desktop tool) are a whole tap, so the
    // release and what follows it wait for the next frame instead of hiding the press.
    std::vector<QueuedTouch> later;
    for (const QueuedTouch& q : queuedTouches_) {
        // Once one event of a finger is held back, its later ones must wait too, or they would
        // overtake it. Press, release, press queued together take three frames: Began, then Ended,
        // then Began again.
        if (std::any_of(later.begin(), later.end(), [&](const QueuedTouch& l) { return l.fingerId == q.fingerId; })) {
            later.push_back(q);
            continue;
        }
        auto it =
            std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == q.fingerId; });
        const bool ends = q.phase == TouchPhase::Ended || q.phase == TouchPhase::Cancelled;
        const bool beganNow = it != touches_.end() && it->phase == TouchPhase::Began;
        const bool endedNow =
            it != touches_.end() && (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Cancelled);
        if ((ends && beganNow) || endedNow) {
            later.push_back(q);
            continue;
        }
        // An unknown finger gets a touch whatever its phase, and a new press replaces a touch
        // still held under that id.
        if (q.phase == TouchPhase::Began || it == touches_.end()) {
            if (it != touches_.end()) touches_.erase(it);
            touches_.push_back(
                {q.fingerId, q.position, {0, 0}, q.phase == TouchPhase::Began ? TouchPhase::Began : q.phase});
            continue;
        }
        // Moves add up before the position is overwritten: from x 10 to 14 to 20 gives 4 + 6 = 10.
        it->deltaPosition += q.position - it->position;
        it->position = q.position;
        // A press moved in the same frame is still a press; an end outweighs a move.
        if (it->phase != TouchPhase::Began) it->phase = q.phase;
    }
    queuedTouches_ = std::move(later);

    for (auto& [name, state] : keys_) state.down = state.up = false;
    for (auto& [name, down] : queuedKeys_) {
        KeyState& state = keys_[name];
        // A repeated down while held is no new press. A press and release in one frame set both
        // down and up and leave held false.
        if (down && !state.held) state.down = true;
        if (!down && state.held) state.up = true;
        state.held = down;
    }
    queuedKeys_.clear();

    mouseEvents_ = std::move(queuedMouse_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    queuedMouse_.clear();

    axes_[std::string(kScrollWheelAxis)] = 0.0f;
    for (auto& [name, value] : queuedAxes_) axes_[name] = value;
    queuedAxes_.clear();

    if (queuedDevice_) lastDevice_ = *queuedDevice_;
    queuedDevice_.reset();
}

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enum.
    return "began";
}

bool parseTouchPhase(std::string_view text, TouchPhase& phase) {
    // Matching against touchPhaseName keeps both directions in step. Unknown text leaves `phase`
    // untouched.
    for (TouchPhase p :
         {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Cancelled})
        if (text == touchPhaseName(p)) {
            phase = p;
            return true;
        }
    return false;
}

}  // namespace platform
