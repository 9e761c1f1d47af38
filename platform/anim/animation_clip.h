#pragma once
// A keyframe clip as scene files write it: a name, a length, a layer and tracks. Each
// track moves one property of the animated object or of a child on a path below it:
// local position, local rotation (Euler degrees, interpolated per angle so a blade can
// spin a full turn), local scale, or the colour or alpha of the UI picture or text on
// the target. Keys are interpolated linearly; before the first key a track holds the
// first value, after the last key the last one.
//
//   {"name": "arm", "length": 2, "layer": 0, "wrapMode": "loop",
//    "tracks": [
//      {"path": "Pivot", "property": "rotation", "keys": [[0, [0, 0, -40]], [1, [0, 0, 40]], [2, [0, 0, -40]]]},
//      {"property": "alpha", "keys": [[0, 0], [0.5, 1]]}]}
//
// "length" defaults to the last key's time, "layer" to 0, "path" to the object itself
// and "wrapMode" to the player's own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/math.h"

namespace platform {

class SceneObject;

enum class AnimatedProperty { Position, Rotation, Scale, Color, Alpha };

// What happens when the time passes the clip's length: start again, stop after
// showing the last pose, or hold the last pose and keep playing.
enum class WrapMode { Loop, Once, Clamp };

const char* wrapModeName(WrapMode mode);
std::optional<WrapMode> parseWrapMode(std::string_view text);

struct AnimationKey {
    float time = 0;
    Vec4 value{0, 0, 0, 0};  // xyz for transforms, rgba for colours, x for alpha
};

struct AnimationTrack {
    std::string path;  // below the animated object; empty for the object itself
    AnimatedProperty property = AnimatedProperty::Position;
    std::vector<AnimationKey> keys;  // by rising time

    Vec4 sample(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    int layer = 0;
    std::optional<WrapMode> wrapMode;  // empty: the player's wrap mode
    std::vector<AnimationTrack> tracks;
};

// Where a clip is at `elapsed` seconds since it started under `mode`; `finished` tells
// that a clip played once has reached its end.
float wrapClipTime(float elapsed, float length, WrapMode mode, bool& finished);

// Applies every track of `clip` at `time` to `root` and the objects below it. Answers
// the path of the first track whose target is missing, or an empty text.
std::string applyClip(const AnimationClip& clip, SceneObject& root, float time);

template <>
struct FieldCodec<AnimationClip> {
    static void read(AnimationClip& out, const nlohmann::json& v, FieldReader& r);
};

}  // namespace platform
