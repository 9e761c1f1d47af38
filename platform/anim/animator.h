#pragma once
// An animator: clips chosen by boolean parameters, playing while the component is
// enabled. Its scene file lists states, each with a clip and the parameter values it
// asks for; every frame the first state whose conditions all hold plays (a state with
// no conditions always holds), or the default state when none does. Entering a state starts its clip from the
// beginning; enabling the animator starts its state afresh.
//
//   {"type": "Animator",
//    "parameters": {"forward": false, "reverse": false},
//    "clips": [ ...clips as AnimationPlayer takes them... ],
//    "states": [
//      {"name": "turnForward", "clip": "page_forward", "when": {"forward": true, "reverse": false}},
//      {"name": "turnBack", "clip": "page_back", "when": {"reverse": true, "forward": false}},
//      {"name": "rest", "clip": "page_rest", "wrapMode": "loop"}],
//    "defaultState": "rest"}
//
// A state's wrap mode defaults to its clip's, and to "clamp" (hold the last pose).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

struct BoolParameters {
    std::map<std::string, bool, std::less<>> values;
};

struct AnimatorState {
    std::string name;
    std::string clip;
    std::optional<WrapMode> wrapMode;
    std::map<std::string, bool, std::less<>> when;  // every one must hold
};

template <>
struct FieldCodec<BoolParameters> {
    static void read(BoolParameters& out, const nlohmann::json& v, FieldReader& r);
};
template <>
struct FieldCodec<AnimatorState> {
    static void read(AnimatorState& out, const nlohmann::json& v, FieldReader& r);
};

class Animator : public Component {
    STUNT_COMPONENT(Animator)
public:
    static void describe(ClassBuilder<Animator>& c);

    BoolParameters parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::string defaultState;

    // A parameter that the scene did not declare is made on first set, and reads false.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    // The state that played this frame; empty when none did.
    const std::string& currentState() const { return current_; }
    // Seconds the current state has played.
    float stateTime() const { return elapsed_; }

    void onEnabled() override;
    void onFrame() override;

private:
    const AnimatorState* chooseState() const;
    const AnimationClip* findClip(std::string_view name) const;

    std::string current_;
    float elapsed_ = 0;
    bool fresh_ = true;
    bool reportedMissing_ = false;
};

}  // namespace platform
