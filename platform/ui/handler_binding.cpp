/*
 * Reads a handler binding from scene JSON and later fires it by name. Reading takes the names and
 * the argument first, then a callback given the target object checks them against its component's
 * class and stores the handle. Firing goes through that handle and looks the component up again.
 */
#include "platform/ui/handler_binding.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/core/field_codec.h"

namespace platform {

namespace {
Component* findByClass(SceneObject& o, std::string_view name) {
    // The first match wins, so a second component of the same class on one object can't be reached
    // by a binding.
    for (auto& c : o.components())
        if (c->info().name == name) return c.get();
    return nullptr;
}
}  // namespace

bool HandlerBinding::fire() const {
    SceneObject* o = target.get();
    if (!o) return false;
    Component* c = findByClass(*o, component);
    return c && c->callHandler(handler, arg);
}

void FieldCodec<HandlerBinding>::read(HandlerBinding& out, const nlohmann::json& v, FieldReader& r) {
    if (!v.is_object() || !v.contains("target") || !v["target"].is_string() || !v.contains("component") ||
        !v["component"].is_string() || !v.contains("handler") || !v["handler"].is_string())
        return r.fail("a binding {\"target\": path, \"component\": type, \"handler\": name}");
    out.component = v["component"].get<std::string>();
    out.handler = v["handler"].get<std::string>();
    if (v.contains("arg")) {
        const auto& a = v["arg"];
        int whole = 0;
        // Whole numbers are tried first: 7 is kept as an int and 2.5 falls through to float, while
        // 3000000000 is an integer too large for 32 bits and fails instead of being rounded to a
        // float.
        if (detail::readInt(a, whole))
            out.arg = whole;
        else if (a.is_number_integer())
            return r.fail("an \"arg\" that is a 32-bit whole number");
        else if (a.is_number())
            out.arg = a.get<float>();
        else if (a.is_string())
            out.arg = a.get<std::string>();
        else
            return r.fail("an \"arg\" that is a number or a text");
    }
    // The callback holds a reference to the binding, which must still be at the same address when
    // it runs.
    r.resolveObject(v["target"].get<std::string>(), [&out](SceneObject* o) -> std::string {
        Component* c = findByClass(*o, out.component);
        if (!c) return fmt::format("an object that carries {}", out.component);
        const HandlerInfo* h = c->info().findHandler(out.handler);
        if (!h) return fmt::format("a component whose class has a handler \"{}\"", out.handler);
        // Scene files write whole numbers for float handlers too.
        if (h->arg == ArgKind::Float && std::holds_alternative<int>(out.arg))
            out.arg = static_cast<float>(std::get<int>(out.arg));
        out.target = o->handle();
        return {};
    });
}

}  // namespace platform
