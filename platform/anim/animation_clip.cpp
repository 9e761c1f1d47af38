/*
 * Turns clips written as scene JSON into tracks of keys, and poses objects from them at a given
 * time. The codec's read checks a clip while building it, and sampling leans on the rising key
 * order this ensures. For playback, wrapClipTime first maps elapsed time to a time within the
 * clip, and applyClip then samples the tracks and writes the values to their targets. Nothing is
 * kept between calls, so one clip can pose several objects.
 */
#include "platform/anim/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/field_codec.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphics.h"

namespace platform {

const char* wrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Loop:
            return "loop";
        case WrapMode::Once:
            return "once";
        case WrapMode::Clamp:
            return "clamp";
    }
    return "loop";
}

std::optional<WrapMode> parseWrapMode(std::string_view text) {
    for (WrapMode m : {WrapMode::Loop, WrapMode::Once, WrapMode::Clamp})
        if (text == wrapModeName(m)) return m;
    return std::nullopt;
}

Vec4 AnimationTrack::sample(float time) const {
    if (keys.empty()) return Vec4(0);
    // These two returns leave only times strictly between the first and last key, so the search
    // below can yield neither begin nor end, and both `next - 1` and `next` can be read.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key later than `time`; the one before it is at or before `time`.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
    // Two keys at the same time make a jump: with keys at 0, 1, 1 and 2 s, sampling at 1 s starts
    // from the second of the pair.
    auto prev = next - 1;
    const float span = next->time - prev->time;
    if (span <= 0) return next->value;
    // With -40 at 0 s and 40 at 1 s, a time of 0.25 s gives -40 + 80 * 0.25 = -20.
    return glm::mix(prev->value, next->value, (time - prev->time) / span);
}

float wrapClipTime(float elapsed, float length, WrapMode mode, bool& finished) {
    finished = false;
    // A clip without length is a single pose at time 0. Returning here also keeps fmod from
    // dividing by zero, which would give NaN.
    if (length <= 0) {
        finished = mode == WrapMode::Once;
        return 0;
    }
    switch (mode) {
        case WrapMode::Loop:
            // For a length of 2, an elapsed 5 gives 1, and exactly 2 gives 0, so the loop lands on
            // its start rather than its end.
            return std::fmod(std::max(elapsed, 0.0f), length);
        case WrapMode::Once:
            if (elapsed >= length) {
                finished = true;
                // Answers the full length along with `finished`, so the caller can still apply the
                // last pose before dropping the clip.
                return length;
            }
            return std::max(elapsed, 0.0f);
        case WrapMode::Clamp:
            // Holds at the end without setting `finished`; the clip goes on writing its last pose
            // each time it is applied.
            return std::clamp(elapsed, 0.0f, length);
    }
    return 0;
}

namespace {

void applyTrack(const AnimationTrack& track, SceneObject& target, float time) {
    const Vec4 v = track.sample(time);
    Transform& t = target.transform();
    switch (track.property) {
        case AnimatedProperty::Position:
            t.setLocalPosition(Vec3(v));
            break;
        case AnimatedProperty::Rotation:
            t.setLocalEulerAngles(Vec3(v));
            break;
        case AnimatedProperty::Scale:
            t.setLocalScale(Vec3(v));
            break;
        case AnimatedProperty::Color:
        case AnimatedProperty::Alpha:
            // A target without a Graphic is passed over silently; applyClip reports only paths
            // that lead to no object.
            if (auto* g = target.getComponent<Graphic>()) {
                Color c = g->getColor();
                // Alpha changes one channel of the current colour, while a colour track writes all
                // four. When both drive the same target, the alpha track must come later in the
                // list, or the colour track overwrites its value.
                if (track.property == AnimatedProperty::Color)
                    c = {v.x, v.y, v.z, v.w};
                else
                    c.a = v.x;
                g->setColor(c);
            }
            break;
    }
}

}  // namespace

std::string applyClip(const AnimationClip& clip, SceneObject& root, float time) {
    std::string missing;
    for (const AnimationTrack& track : clip.tracks) {
        SceneObject* target = track.path.empty() ? &root : root.findPath(track.path);
        if (!target) {
            if (missing.empty()) missing = track.path;
            // One missing child does not stop the rest of the clip from moving.
            continue;
        }
        applyTrack(track, *target, time);
    }
    return missing;
}

// --- reading clips from scene files ---

namespace {

struct PropertyKind {
    const char* name;
    AnimatedProperty property;
    std::size_t minSize, maxSize;  // numbers in a key's value; 0 for a plain number
};

// Colour takes three or four numbers, since its alpha may be left out. The zero sizes for alpha
// make readKeyValue expect a bare number instead of a list.
constexpr PropertyKind kProperties[] = {
    {"position", AnimatedProperty::Position, 3, 3}, {"rotation", AnimatedProperty::Rotation, 3, 3},
    {"scale", AnimatedProperty::Scale, 3, 3},       {"color", AnimatedProperty::Color, 3, 4},
    {"alpha", AnimatedProperty::Alpha, 0, 0},
};

bool readKeyValue(const nlohmann::json& v, const PropertyKind& kind, Vec4& out) {
    if (kind.maxSize == 0) {
        if (!detail::finiteNumber(v)) return false;
        out = Vec4(v.get<float>(), 0, 0, 0);
        return true;
    }
    if (!v.is_array() || v.size() < kind.minSize || v.size() > kind.maxSize) return false;
    // The last default makes a three-number colour opaque: [1, 0, 0] becomes (1, 0, 0, 1). For
    // transforms the fourth number has no effect, because applyTrack cuts the value down to a
    // Vec3.
    float f[4] = {0, 0, 0, 1};
    if (!detail::readFloats(v, f, v.size())) return false;
    out = Vec4(f[0], f[1], f[2], f[3]);
    return true;
}

const char* expectedValue(const PropertyKind& kind) {
    switch (kind.property) {
        case AnimatedProperty::Alpha:
            return "a number";
        case AnimatedProperty::Color:
            return "[r, g, b] or [r, g, b, a]";
        default:
            return "[x, y, z]";
    }
}

// Reads one track; answers what is wrong with it, or an empty text.
std::string readTrack(const nlohmann::json& v, AnimationTrack& track) {
    if (!v.is_object()) return "an object with \"property\" and \"keys\"";
    for (auto& [key, value] : v.items())
        if (key != "path" && key != "property" && key != "keys")
            return fmt::format("only \"path\", \"property\" and \"keys\" (not \"{}\")", key);
    if (v.contains("path")) {
        if (!v["path"].is_string()) return "\"path\" as a child path text";
        track.path = v["path"].get<std::string>();
    }
    const PropertyKind* kind = nullptr;
    if (v.contains("property") && v["property"].is_string())
        for (const PropertyKind& k : kProperties)
            if (v["property"].get<std::string>() == k.name) kind = &k;
    if (!kind) return "\"property\" of position, rotation, scale, color or alpha";
    track.property = kind->property;
    if (!v.contains("keys") || !v["keys"].is_array() || v["keys"].empty())
        return "\"keys\" as a non-empty list of [time, value]";
    float last = 0;
    for (std::size_t i = 0; i < v["keys"].size(); ++i) {
        const nlohmann::json& k = v["keys"][i];
        AnimationKey key;
        if (!k.is_array() || k.size() != 2 || !detail::finiteNumber(k[0]))
            return fmt::format("key {} as [time, value]", i);
        key.time = k[0].get<float>();
        // Equal times pass, which is how a clip writes a jump. A falling time is refused because
        // sample's binary search needs sorted keys.
        if (key.time < 0 || key.time < last)
            return fmt::format("key {} at a time not before the key ahead of it, and not negative", i);
        if (!readKeyValue(k[1], *kind, key.value))
            return fmt::format("key {} with a {} value of {}", i, kind->name, expectedValue(*kind));
        last = key.time;
        track.keys.push_back(key);
    }
    return {};
}

}  // namespace

// Starts from a fresh clip, so nothing from an earlier value survives. Reading stops at the first
// problem, which leaves `out` filled only up to that point.
void FieldCodec<AnimationClip>::read(AnimationClip& out, const nlohmann::json& v, FieldReader& r) {
    out = AnimationClip();
    if (!v.is_object()) return r.fail("a clip object with \"name\" and \"tracks\"");
    for (auto& [key, value] : v.items())
        if (key != "name" && key != "length" && key != "layer" && key != "wrapMode" && key != "tracks")
            return r.fail(fmt::format("a clip field of name, length, layer, wrapMode, tracks (not \"{}\")", key));
    if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty())
        return r.fail("a clip with a non-empty \"name\"");
    out.name = v["name"].get<std::string>();
    if (v.contains("layer")) {
        if (!detail::readInt(v["layer"], out.layer))
            return r.fail(fmt::format("clip \"{}\": \"layer\" as a whole number", out.name));
    }
    if (v.contains("wrapMode")) {
        // A value that is not text becomes an empty mode and meets the same error as an unknown
        // word. Without the field the mode stays empty too, but that is valid and means the
        // player's mode.
        out.wrapMode = v["wrapMode"].is_string() ? parseWrapMode(v["wrapMode"].get<std::string>()) : std::nullopt;
        if (!out.wrapMode) return r.fail(fmt::format("clip \"{}\": \"wrapMode\" of loop, once or clamp", out.name));
    }
    if (!v.contains("tracks") || !v["tracks"].is_array())
        return r.fail(fmt::format("clip \"{}\": \"tracks\" as a list", out.name));
    float lastKey = 0;
    for (std::size_t i = 0; i < v["tracks"].size(); ++i) {
        AnimationTrack track;
        if (std::string problem = readTrack(v["tracks"][i], track); !problem.empty())
            return r.fail(fmt::format("clip \"{}\", track {}: {}", out.name, i, problem));
        // keys.back() exists here because readTrack refuses an empty key list.
        lastKey = std::max(lastKey, track.keys.back().time);
        out.tracks.push_back(std::move(track));
    }
    out.length = lastKey;
    if (v.contains("length")) {
        if (!detail::finiteNumber(v["length"]) || v["length"].get<float>() < 0)
            return r.fail(fmt::format("clip \"{}\": \"length\" as a number of seconds, not negative", out.name));
        // A written length may differ from the last key's time. With the last key at 1 s and a
        // length of 2, a loop holds the last pose for a second before restarting; with a length of
        // 0.5 it restarts before reaching that key.
        out.length = v["length"].get<float>();
    }
}

}  // namespace platform
