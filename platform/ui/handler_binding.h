#pragma once
// A control bound in the scene file to a public handler of a component:
//   {"target": "gm", "component": "GameManager", "handler": "StartEngine"}
// with an optional "arg" (a number or a text) for handlers that take one. The loader
// checks that the target carries the component and that it has the handler.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/handle.h"

namespace platform {

struct HandlerBinding {
    Handle<SceneObject> target;
    std::string component;
    std::string handler;
    HandlerArg arg;

    // Calls the handler; false when the target or its component is gone.
    bool fire() const;
};

template <>
struct FieldCodec<HandlerBinding> {
    static void read(HandlerBinding& out, const nlohmann::json& v, FieldReader& r);
};

}  // namespace platform
