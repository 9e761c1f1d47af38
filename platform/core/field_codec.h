#pragma once
// How each kind of field is read from a scene file. A wrong kind of value is reported
// through the reader, which names the file and the JSON path; the field keeps its
// default. References name other objects by path and are resolved once the whole
// scene exists.
//
// The files that describe a class's fields include this. The reading itself is in
// field_codec.cpp, so a description needs no more of the JSON library than its name:
// a kind of its own (a clip, a binding) declares its `read` here the same way and
// defines it in its own .cpp, which includes <nlohmann/json.hpp>.
#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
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
bool finiteNumber(const nlohmann::json& v);
// A whole number that fits an int; JSON's unsigned numbers above it count as too big,
// not as the negative number their bits would make.
bool readInt(const nlohmann::json& v, int& out);
bool readFloats(const nlohmann::json& v, float* out, std::size_t n);
// An object path or null: null calls `clear`, a path is handed to the reader, which
// calls `assign` with the object once the whole scene exists.
void readReference(const nlohmann::json& v, FieldReader& r, const std::function<void()>& clear,
                   std::function<std::string(SceneObject*)> assign);
// A list: `resize` hears its length, then `readAt` reads each element, the reader
// stepping into its index so that messages name it.
void readList(const nlohmann::json& v, FieldReader& r, const std::function<void(std::size_t)>& resize,
              const std::function<void(std::size_t, const nlohmann::json&)>& readAt);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static void read(bool& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<int> {
    static void read(int& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<float> {
    static void read(float& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<double> {
    static void read(double& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<std::string> {
    static void read(std::string& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<Vec2> {
    static void read(Vec2& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<Vec3> {
    static void read(Vec3& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<Color> {
    // [r, g, b] or [r, g, b, a] in [0, 1].
    static void read(Color& out, const nlohmann::json& v, FieldReader& r);
};

template <>
struct FieldCodec<Handle<SceneObject>> {
    // A path from the scene root ("Canvas/HealthBar"), or null for none.
    static void read(Handle<SceneObject>& out, const nlohmann::json& v, FieldReader& r);
};

template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Handle<T>> {
    // The path of an object that carries a T; the first T on it is taken.
    static void read(Handle<T>& out, const nlohmann::json& v, FieldReader& r) {
        detail::readReference(
            v, r, [&out] { out.reset(); },
            [&out](SceneObject* o) {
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
    static void read(Prefab& out, const nlohmann::json& v, FieldReader& r);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(std::vector<T>& out, const nlohmann::json& v, FieldReader& r) {
        detail::readList(
            v, r,
            [&out](std::size_t n) {
                out.clear();
                out.resize(n);
            },
            [&out, &r](std::size_t i, const nlohmann::json& element) { FieldCodec<T>::read(out[i], element, r); });
    }
};

}  // namespace platform
