/*
 * Plays the clips of one object, at most one per layer. play puts an entry into layers_, and
 * onFrame advances each entry, wraps its time and applies its clip, dropping those that have
 * finished. Entries refer to clips by index, so the clip list must not be reordered or shortened
 * while anything plays.
 */
#include "platform/anim/animation_player.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

void AnimationPlayer::describe(ClassBuilder<AnimationPlayer>& c) {
    c.field("clips", &AnimationPlayer::clips)
        .field("wrapMode", &AnimationPlayer::wrapMode)
        .field("playOnStart", &AnimationPlayer::playOnStart)
        .check([](const AnimationPlayer& p) -> std::string {
            if (!parseWrapMode(p.wrapMode)) return "\"wrapMode\" of loop, once or clamp";
            // Names must differ because play, stop and the queries find clips by name alone;
            // findClip would never reach a second one of the same name.
            for (std::size_t i = 0; i < p.clips.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (p.clips[i].name == p.clips[j].name)
                        return "clips with different names (\"" + p.clips[i].name + "\" twice)";
            if (!p.playOnStart.empty() && !p.findClip(p.playOnStart))
                return "\"playOnStart\" naming one of the clips (there is no \"" + p.playOnStart + "\")";
            return {};
        });
}

WrapMode AnimationPlayer::getWrapMode() const { return parseWrapMode(wrapMode).value_or(WrapMode::Once); }

void AnimationPlayer::setWrapMode(WrapMode mode) { wrapMode = wrapModeName(mode); }

WrapMode AnimationPlayer::modeOf(const AnimationClip& clip) const { return clip.wrapMode.value_or(getWrapMode()); }

const AnimationClip* AnimationPlayer::findClip(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

const AnimationPlayer::Playing* AnimationPlayer::playing(std::string_view clip) const {
    for (const Playing& p : layers_)
        if (clips[p.clip].name == clip) return &p;
    return nullptr;
}

bool AnimationPlayer::play(std::string_view name) {
    const AnimationClip* clip = findClip(name);
    if (!clip) {
        if (!reportedUnknown_) engine().log().warn("{}: AnimationPlayer has no clip \"{}\"", object().path(), name);
        reportedUnknown_ = true;
        return false;
    }
    // Asking again for a running clip leaves its time alone, so play may be called every frame
    // without restarting it.
    if (playing(name)) return true;
    const std::size_t index = static_cast<std::size_t>(clip - clips.data());
    auto sameLayer = std::find_if(layers_.begin(), layers_.end(),
                                  [&](const Playing& p) { return clips[p.clip].layer == clip->layer; });
    if (sameLayer != layers_.end()) {
        *sameLayer = {index};
        return true;
    }
    // Keeps entries sorted by rising layer: with 0 and 2 playing, layer 1 goes between them.
    // onFrame applies them in this order, so a higher layer overwrites a lower one on a shared
    // property.
    auto above = std::find_if(layers_.begin(), layers_.end(),
                              [&](const Playing& p) { return clips[p.clip].layer > clip->layer; });
    layers_.insert(above, Playing{index});
    return true;
}

bool AnimationPlayer::isPlaying(std::string_view clip) const { return playing(clip) != nullptr; }

bool AnimationPlayer::isPlaying() const { return !layers_.empty(); }

void AnimationPlayer::stop() { layers_.clear(); }

void AnimationPlayer::stop(std::string_view clip) {
    std::erase_if(layers_, [&](const Playing& p) { return clips[p.clip].name == clip; });
}

float AnimationPlayer::clipTime(std::string_view clip) const {
    const Playing* p = playing(clip);
    // This is the running time before wrapping: a looping clip of length 2 can answer 5. A clip
    // that is not playing gives -1.
    return p ? p->elapsed : -1.0f;
}

void AnimationPlayer::onFirstFrame() {
    if (!playOnStart.empty()) play(playOnStart);
}

void AnimationPlayer::onFrame() {
    const float dt = engine().clock().deltaTime();
    for (Playing& p : layers_) {
        const AnimationClip& clip = clips[p.clip];
        // The first frame adds no time, so a clip does not begin one step in.
        if (p.fresh)
            p.fresh = false;
        else
            p.elapsed += dt;
        bool finished = false;
        const float t = wrapClipTime(p.elapsed, clip.length, modeOf(clip), finished);
        std::string missing = applyClip(clip, object(), t);
        if (!missing.empty() && !reportedMissing_) {
            engine().log().warn("{}: clip \"{}\" animates \"{}\", which is not below this object", object().path(),
                                clip.name, missing);
            reportedMissing_ = true;
        }
        // Erasing here would disturb the loop over layers_.
        if (finished) p.elapsed = -1;  // marks the clip for removal below, after its last pose
    }
    std::erase_if(layers_, [](const Playing& p) { return p.elapsed < 0; });
}

}  // namespace platform
