#pragma once
// Plays keyframe clips on its object and the objects below it, on scaled time, so a
// hazard's swing stands still while the game is frozen and slows in slow motion.
// Each clip plays on its layer: starting a clip stops the one playing on the same
// layer, and clips on different layers play together, higher layers applied last.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

class AnimationPlayer : public Component {
    STUNT_COMPONENT(AnimationPlayer)
public:
    static void describe(ClassBuilder<AnimationPlayer>& c);

    std::vector<AnimationClip> clips;
    // For clips that name no wrap mode of their own: loop, once or clamp.
    std::string wrapMode = "once";
    // A clip started on the first frame; empty for none.
    std::string playOnStart;

    WrapMode getWrapMode() const;
    void setWrapMode(WrapMode mode);

    // Starts the clip from its beginning on its layer, stopping the clip playing there.
    // A clip that is already playing goes on undisturbed. False for an unknown clip.
    bool play(std::string_view clip);
    bool isPlaying(std::string_view clip) const;
    bool isPlaying() const;
    void stop();
    void stop(std::string_view clip);
    const AnimationClip* findClip(std::string_view name) const;
    // Seconds the clip has played, or a negative number when it is not playing.
    float clipTime(std::string_view clip) const;

    void onFirstFrame() override;
    void onFrame() override;

private:
    struct Playing {
        std::size_t clip;
        float elapsed = 0;
        bool fresh = true;  // shows its first pose before time moves on
    };
    WrapMode modeOf(const AnimationClip& clip) const;
    const Playing* playing(std::string_view clip) const;

    std::vector<Playing> layers_;  // one per layer in use, by rising layer
    bool reportedMissing_ = false;
    bool reportedUnknown_ = false;
};

}  // namespace platform
