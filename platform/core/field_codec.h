#pragma once
// How each kind of field is read from a scene file. A wrong kind of value is reported
// through the reader, which names the file and the JSON path; the field keeps its
// default. References name other objects by path and are resolved once the whole
// scene exists.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/prefab.h"
#include "platform/core/scene_object.h"

namespace platform {

namespace detail {
inline bool finiteNumber(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
// A whole number that fits an int; JSON's unsigned numbers above it count as too big,
// not as the negative number their bits would make.
inline bool readInt(const nlohmann::json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            return false;
    } else if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
               v.get<long long>() > std::numeric_limits<int>::max()) {
        return false;
    }
    out = v.get<int>();
    return true;
}
inline bool readFloats(const nlohmann::json& v, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!finiteNumber(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(bool& out, const nlohmann::json& v, FieldReader& r) {
        if (v.is_boolean())
            out = v.get<bool>();
        else
            r.fail("true or false");
    }
};

template <>
struct FieldCodec<int> {
    static void read(int& out, const nlohmann::json& v, FieldReader& r) {
        if (!detail::readInt(v, out)) r.fail("a whole number");
    }
};

template <>
struct FieldCodec<float> {
    static void read(float& out, const nlohmann::json& v, FieldReader& r) {
        if (detail::finiteNumber(v))
            out = v.get<float>();
        else
            r.fail("a finite number");
    }
};

template <>
struct FieldCodec<double> {
    static void read(double& out, const nlohmann::json& v, FieldReader& r) {
        if (detail::finiteNumber(v))
            out = v.get<double>();
        else
            r.fail("a finite number");
    }
};

template <>
struct FieldCodec<std::string> {
    static void read(std::string& out, const nlohmann::json& v, FieldReader& r) {
        if (v.is_string())
            out = v.get<std::string>();
        else
            r.fail("a text");
    }
};

template <>
struct FieldCodec<Vec2> {
    static void read(Vec2& out, const nlohmann::json& v, FieldReader& r) {
        float f[2];
        if (detail::readFloats(v, f, 2))
            out = {f[0], f[1]};
        else
            r.fail("[x, y] of finite numbers");
    }
};

template <>
struct FieldCodec<Vec3> {
    static void read(Vec3& out, const nlohmann::json& v, FieldReader& r) {
        float f[3];
        if (detail::readFloats(v, f, 3))
            out = {f[0], f[1], f[2]};
        else
            r.fail("[x, y, z] of finite numbers");
    }
};

template <>
struct FieldCodec<Color> {
    // [r, g, b] or [r, g, b, a] in [0, 1].
    static void read(Color& out, const nlohmann::json& v, FieldReader& r) {
        float f[4] = {1, 1, 1, 1};
        const bool ok = (v.is_array() && v.size() == 3 && detail::readFloats(v, f, 3)) ||
                        (v.is_array() && v.size() == 4 && detail::readFloats(v, f, 4));
        if (!ok) return r.fail("a colour [r, g, b] or [r, g, b, a]");
        for (float c : f)
            if (c < 0 || c > 1) return r.fail("colour channels within [0, 1]");
        out = {f[0], f[1], f[2], f[3]};
    }
};

template <>
struct FieldCodec<Handle<SceneObject>> {
    // A path from the scene root ("Canvas/HealthBar"), or null for none.
    static void read(Handle<SceneObject>& out, const nlohmann::json& v, FieldReader& r) {
        if (v.is_null()) return out.reset();
        if (!v.is_string()) return r.fail("an object path or null");
        r.resolveObject(v.get<std::string>(), [&out](SceneObject* o) {
            out = o->handle();
            return std::string();
        });
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Handle<T>> {
    // The path of an object that carries a T; the first T on it is taken.
    static void read(Handle<T>& out, const nlohmann::json& v, FieldReader& r) {
        if (v.is_null()) return out.reset();
        if (!v.is_string()) return r.fail("an object path or null");
        r.resolveObject(v.get<std::string>(), [&out](SceneObject* o) {
            if (T* c = o->getComponent<T>()) {
                out = c->template handleAs<T>();
                return std::string();
            }
            return std::string("an object that carries ") + T::classInfo().name;
        });
    }
};

template <>
struct FieldCodec<Prefab> {
    // The name of a template in the same file.
    static void read(Prefab& out, const nlohmann::json& v, FieldReader& r) {
        if (!v.is_string()) return r.fail("the name of a template");
        auto t = r.findTemplate(v.get<std::string>());
        if (!t) return r.fail("the name of a template of this file");
        out.name = v.get<std::string>();
        out.description = std::move(t);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(std::vector<T>& out, const nlohmann::json& v, FieldReader& r) {
        if (!v.is_array()) return r.fail("a list");
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            r.enterIndex(i);
            FieldCodec<T>::read(out[i], v[i], r);
            r.leaveIndex();
        }
    }
};

}  // namespace platform
