#pragma once
// What the engine knows of a component class: its name, its execution order, the
// fields a scene file may set and the handlers that scenes, delayed calls and scripts
// may call by name. Each class describes itself once in a static `describe`, defined in
// the class's .cpp file beside platform/core/field_codec.h, so what reading its fields
// takes is compiled there and not in every file that merely uses the class.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class Component;
class SceneObject;

// The argument a scene binding or a script passes to a handler.
using HandlerArg = std::variant<std::monostate, int, float, std::string>;
enum class ArgKind { None, Int, Float, Text };

struct HandlerInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const HandlerArg&)> call;
};

// Reads one field's JSON value on behalf of a scene file; the content loader
// implements it so that errors carry the file and the JSON path.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // Reports that the value is not what the field takes.
    virtual void fail(std::string_view expected) = 0;
    // Asks for the object at `path` once the whole scene exists; `assign` answers
    // what it expected when the object will not do, or an empty text.
    virtual void resolveObject(std::string_view path, std::function<std::string(SceneObject*)> assign) = 0;
    // Steps into and out of a list element, so messages name it.
    virtual void enterIndex(std::size_t) {}
    virtual void leaveIndex() {}
    // A template of the scene file, by name; null when there is none.
    virtual std::shared_ptr<const nlohmann::json> findTemplate(std::string_view name) = 0;
};

struct FieldInfo {
    std::string name;
    bool required = false;  // a scene file must give it, and not as null
    std::function<void(Component&, const nlohmann::json&, FieldReader&)> read;
};

struct ClassInfo {
    std::string name;
    int executionOrder = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // Checks field values after a scene file set them; answers what is wrong, or "".
    std::function<std::string(const Component&)> validate;

    const HandlerInfo* findHandler(std::string_view handler) const;
    const FieldInfo* findField(std::string_view field) const;

    template <class T>
    static ClassInfo build(std::string name);
};

template <class T>
struct FieldCodec;  // specialised in platform/core/field_codec.h

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Runs before (negative) or after (positive) the classes of order 0.
    ClassBuilder& order(int executionOrder) {
        info_.executionOrder = executionOrder;
        return *this;
    }

    template <class M, class Owner>
    requires std::is_base_of_v<Owner, T> ClassBuilder& field(std::string name, M Owner::*member) {
        static_assert(
            requires { sizeof(FieldCodec<M>); },
            "no field kind for this member here: a file that describes fields includes "
            "platform/core/field_codec.h (or the header of the kind's own FieldCodec)");
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const nlohmann::json& v, FieldReader& reader) {
            FieldCodec<M>::read(static_cast<T&>(c).*member, v, reader);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A check of the values a scene file gave, e.g. "size must not be negative".
    ClassBuilder& check(std::function<std::string(const T&)> fn) {
        info_.validate = [fn](const Component& c) { return fn(static_cast<const T&>(c)); };
        return *this;
    }

    // A field without which the component cannot work, such as a reference it follows.
    template <class M, class Owner>
    requires std::is_base_of_v<Owner, T> ClassBuilder& requiredField(std::string name, M Owner::*member) {
        field(std::move(name), member);
        info_.fields.back().required = true;
        return *this;
    }

    ClassBuilder& handler(std::string name, void (T::*fn)()) {
        info_.handlers.push_back(
            {std::move(name), ArgKind::None, [fn](Component& c, const HandlerArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)(int)) {
        info_.handlers.push_back({std::move(name), ArgKind::Int, [fn](Component& c, const HandlerArg& a) {
                                      (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                                  }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)(float)) {
        info_.handlers.push_back({std::move(name), ArgKind::Float, [fn](Component& c, const HandlerArg& a) {
                                      (static_cast<T&>(c).*fn)(std::holds_alternative<float>(a) ? std::get<float>(a)
                                                                                                : 0.0f);
                                  }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)(std::string)) {
        info_.handlers.push_back({std::move(name), ArgKind::Text, [fn](Component& c, const HandlerArg& a) {
                                      (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a)
                                                                   ? std::get<std::string>(a)
                                                                   : std::string());
                                  }});
        return *this;
    }
    // A handler that only reads its text takes it by reference.
    ClassBuilder& handler(std::string name, void (T::*fn)(const std::string&)) {
        info_.handlers.push_back({std::move(name), ArgKind::Text, [fn](Component& c, const HandlerArg& a) {
                                      static const std::string kNone;
                                      (static_cast<T&>(c).*
                                       fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : kNone);
                                  }});
        return *this;
    }

private:
    ClassInfo& info_;
};

template <class T>
ClassInfo ClassInfo::build(std::string name) {
    ClassInfo info;
    info.name = std::move(name);
    if constexpr (!std::is_abstract_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    ClassBuilder<T> builder(info);
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    return info;
}

}  // namespace platform

// Declares a component class to the engine. `describe(ClassBuilder<Type>&)`, when the
// class has one, lists its fields, handlers and execution order.
#define STUNT_COMPONENT(Type)                                                                \
public:                                                                                      \
    static const ::platform::ClassInfo& classInfo() {                                        \
        static const ::platform::ClassInfo info = ::platform::ClassInfo::build<Type>(#Type); \
        return info;                                                                         \
    }                                                                                        \
    const ::platform::ClassInfo& info() const override { return classInfo(); }               \
                                                                                             \
public:
