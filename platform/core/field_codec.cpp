/*
 * Turns JSON values into field values, with one codec for each kind of field. A codec here first
 * checks the shape and range of the value and assigns its output only once the whole value fits;
 * otherwise it tells the reader what was expected and leaves the field as it was. The helpers in
 * `detail` hold the checks that several codecs share. References to objects are finished later,
 * through a callback given to the reader.
 */
#include "platform/core/field_codec.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform {

namespace detail {
// Whole numbers pass as well, since is_number covers integers and floats alike: 3 serves a float
// field as well as 3.0.
bool finiteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

bool readInt(const nlohmann::json& v, int& out) {
    // The library counts unsigned values as integers too, so this branch has to come first;
    // 2147483648 is turned down here before any signed comparison.
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            return false;
    } else if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
               v.get<long long>() > std::numeric_limits<int>::max()) {
        return false;
    }
    // Both branches have settled the range by now, so the conversion cuts nothing off.
    out = v.get<int>();
    return true;
}

bool readFloats(const nlohmann::json& v, float* out, std::size_t n) {
    // The length must match exactly. A failure further on leaves the earlier elements of `out`
    // written, so callers pass a scratch array and copy it only on success.
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!finiteNumber(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

void readReference(const nlohmann::json& v, FieldReader& r, const std::function<void()>& clear,
                   std::function<std::string(SceneObject*)> assign) {
    if (v.is_null()) return clear();
    if (!v.is_string()) return r.fail("an object path or null");
    r.resolveObject(v.get<std::string>(), std::move(assign));
}

void readList(const nlohmann::json& v, FieldReader& r, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const nlohmann::json&)>& readAt) {
    if (!v.is_array()) return r.fail("a list");
    // The list gets its full length before the loop, so that `readAt` can fill element i in place.
    resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Each step into an index is paired with a step out. The loop does not ask whether an
        // element was accepted, so one wrong element does not keep the later ones from being read.
        r.enterIndex(i);
        readAt(i, v[i]);
        r.leaveIndex();
    }
}
}  // namespace detail

void FieldCodec<bool>::read(bool& out, const nlohmann::json& v, FieldReader& r) {
    if (v.is_boolean())
        out = v.get<bool>();
    else
        r.fail("true or false");
}

void FieldCodec<int>::read(int& out, const nlohmann::json& v, FieldReader& r) {
    if (!detail::readInt(v, out)) r.fail("a whole number");
}

void FieldCodec<float>::read(float& out, const nlohmann::json& v, FieldReader& r) {
    if (detail::finiteNumber(v))
        out = v.get<float>();
    else
        r.fail("a finite number");
}

void FieldCodec<double>::read(double& out, const nlohmann::json& v, FieldReader& r) {
    if (detail::finiteNumber(v))
        out = v.get<double>();
    else
        r.fail("a finite number");
}

void FieldCodec<std::string>::read(std::string& out, const nlohmann::json& v, FieldReader& r) {
    if (v.is_string())
        out = v.get<std::string>();
    else
        r.fail("a text");
}

void FieldCodec<Vec2>::read(Vec2& out, const nlohmann::json& v, FieldReader& r) {
    float f[2];
    if (detail::readFloats(v, f, 2))
        out = {f[0], f[1]};
    else
        r.fail("[x, y] of finite numbers");
}

void FieldCodec<Vec3>::read(Vec3& out, const nlohmann::json& v, FieldReader& r) {
    float f[3];
    if (detail::readFloats(v, f, 3))
        out = {f[0], f[1], f[2]};
    else
        r.fail("[x, y, z] of finite numbers");
}

void FieldCodec<Color>::read(Color& out, const nlohmann::json& v, FieldReader& r) {
    // Alpha starts at 1, so a colour of three numbers gets full alpha: [1, 0, 0] becomes {1, 0, 0,
    // 1}.
    float f[4] = {1, 1, 1, 1};
    const bool ok = (v.is_array() && v.size() == 3 && detail::readFloats(v, f, 3)) ||
                    (v.is_array() && v.size() == 4 && detail::readFloats(v, f, 4));
    if (!ok) return r.fail("a colour [r, g, b] or [r, g, b, a]");
    // Checks all four channels before `out` is touched; the preset alpha passes when only three
    // were given.
    for (float c : f)
        if (c < 0 || c > 1) return r.fail("colour channels within [0, 1]");
    out = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<Handle<SceneObject>>::read(Handle<SceneObject>& out, const nlohmann::json& v, FieldReader& r) {
    detail::readReference(
        v, r, [&out] { out.reset(); },
        [&out](SceneObject* o) {
            // Runs when the reader resolves the path, not during this call. `out` is held by
            // reference, so the field must still be at the same place then.
            out = o->handle();
            return std::string();
        });
}

void FieldCodec<Prefab>::read(Prefab& out, const nlohmann::json& v, FieldReader& r) {
    if (!v.is_string()) return r.fail("the name of a template");
    // Looked up before anything is written, so an unknown name leaves both the name and the
    // description of the prefab alone.
    auto t = r.findTemplate(v.get<std::string>());
    if (!t) return r.fail("the name of a template of this file");
    out.name = v.get<std::string>();
    out.description = std::move(t);
}

}  // namespace platform
