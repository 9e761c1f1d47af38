/*
 * Reads an animator's states and boolean parameters from JSON, then turns them into a pose each
 * frame. The field codecs refuse malformed entries, and the check in describe ties state, clip and
 * default names together. At run time setBool only stores a value; onFrame picks it up through
 * chooseState, advances the state's time and applies the clip to the object. The current state's
 * name, its elapsed time and the fresh flag carry playback from one frame to the next.
 */
#include "platform/anim/animator.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"

namespace platform {

namespace {
// A non-object leaves the map untouched, but a non-boolean value fails midway, after the old
// entries are gone.
bool readBoolMap(const nlohmann::json& v, std::map<std::string, bool, std::less<>>& out) {
    if (!v.is_object()) return false;
    out.clear();
    for (auto& [name, value] : v.items()) {
        if (!value.is_boolean()) return false;
        out[name] = value.get<bool>();
    }
    return true;
}
}  // namespace

void FieldCodec<BoolParameters>::read(BoolParameters& out, const nlohmann::json& v, FieldReader& r) {
    if (!readBoolMap(v, out.values)) r.fail("an object of parameter names with true or false");
}

void FieldCodec<AnimatorState>::read(AnimatorState& out, const nlohmann::json& v, FieldReader& r) {
    // Starting from a blank state keeps optional fields absent from the JSON from holding earlier
    // values.
    out = AnimatorState();
    if (!v.is_object()) return r.fail("a state object with \"name\" and \"clip\"");
    for (auto& [key, value] : v.items())
        if (key != "name" && key != "clip" && key != "wrapMode" && key != "when")
            return r.fail(fmt::format("a state field of name, clip, wrapMode, when (not \"{}\")", key));
    if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty())
        return r.fail("a state with a non-empty \"name\"");
    out.name = v["name"].get<std::string>();
    if (!v.contains("clip") || !v["clip"].is_string())
        return r.fail(fmt::format("state \"{}\": \"clip\" naming one of the animator's clips", out.name));
    out.clip = v["clip"].get<std::string>();
    if (v.contains("wrapMode")) {
        // A wrapMode that is not a string becomes nullopt, so it meets the same failure as an
        // unrecognised word.
        out.wrapMode = v["wrapMode"].is_string() ? parseWrapMode(v["wrapMode"].get<std::string>()) : std::nullopt;
        if (!out.wrapMode) return r.fail(fmt::format("state \"{}\": \"wrapMode\" of loop, once or clamp", out.name));
    }
    if (v.contains("when") && !readBoolMap(v["when"], out.when))
        return r.fail(
            fmt::format("state \"{}\": \"when\" as an object of parameter names with true or false", out.name));
}

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("parameters", &Animator::parameters)
        .field("clips", &Animator::clips)
        .field("states", &Animator::states)
        .field("defaultState", &Animator::defaultState)
        .check([](const Animator& a) -> std::string {
            for (const AnimatorState& s : a.states)
                if (!a.findClip(s.clip))
                    return fmt::format("state \"{}\" naming one of the clips (there is no \"{}\")", s.name, s.clip);
            // An empty default is allowed: chooseState may then find nothing to play.
            if (a.defaultState.empty()) return {};
            for (const AnimatorState& s : a.states)
                if (s.name == a.defaultState) return {};
            return fmt::format("\"defaultState\" naming one of the states (there is no \"{}\")", a.defaultState);
        });
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = parameters.values.find(name);
    if (it == parameters.values.end())
        parameters.values.emplace(std::string(name), value);
    else
        it->second = value;
}

bool Animator::getBool(std::string_view name) const {
    auto it = parameters.values.find(name);
    return it != parameters.values.end() && it->second;
}

const AnimationClip* Animator::findClip(std::string_view name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

// List order is priority. The default state is remembered in passing and returned without regard
// to its own conditions. With forward true and reverse unset, a state wanting forward true and
// reverse false holds, since getBool reads the unset one as false.
const AnimatorState* Animator::chooseState() const {
    const AnimatorState* fallback = nullptr;
    for (const AnimatorState& s : states) {
        if (s.name == defaultState) fallback = &s;
        bool holds = true;
        for (auto& [name, wanted] : s.when) holds = holds && getBool(name) == wanted;
        if (holds) return &s;
    }
    return fallback;
}

void Animator::onEnabled() {
    current_.clear();
    elapsed_ = 0;
    fresh_ = true;
}

void Animator::onFrame() {
    const AnimatorState* state = chooseState();
    if (!state) {
        // Forgetting the name makes the next chosen state count as newly entered, even if it is
        // the one that played last.
        current_.clear();
        return;
    }
    if (state->name != current_) {
        current_ = state->name;
        elapsed_ = 0;
        fresh_ = true;
    }
    // The entry frame shows time 0 before time moves: with 0.02 s frames, elapsed_ runs 0, 0.02,
    // 0.04.
    if (fresh_)
        fresh_ = false;
    else
        elapsed_ += engine().clock().deltaTime();
    const AnimationClip* clip = findClip(state->clip);
    if (!clip) return;
    bool finished = false;
    const WrapMode mode = state->wrapMode.value_or(clip->wrapMode.value_or(WrapMode::Clamp));
    // The finished result goes unused, so a clip's end does not leave the state; only the
    // parameters do.
    const float t = wrapClipTime(elapsed_, clip->length, mode, finished);
    std::string missing = applyClip(*clip, object(), t);
    // Warns once per component, as this runs every frame; enabling again does not rearm it.
    if (!missing.empty() && !reportedMissing_) {
        engine().log().warn("{}: clip \"{}\" animates \"{}\", which is not below this object", object().path(),
                            clip->name, missing);
        reportedMissing_ = true;
    }
}

}  // namespace platform
