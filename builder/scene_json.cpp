/*
 * Makes scene objects and components as JSON values and prints the finished tree as text. obj()
 * gives an object empty component and child lists, which add() and child() fill; ui() builds on
 * it, and label(), button(), panel() and notice() build on ui(). Values are copied into their
 * parent, so a part is completed before it is pushed or changed through the reference child()
 * returns. sceneText() comes last and walks the tree through write().
 */
#include "builder/scene_json.h"

#include <algorithm>

namespace builder {

namespace {
// Appends j to out, calling itself for nested values. The caller has already indented the first
// line, so only inner lines and the closing bracket get padding. Primitives, empty containers and
// flat values take one line: {"position": [0, 1, 0], "size": [2, 2, 2]} does, while an object from
// obj() has five members and is spread out.
void write(const json& j, int depth, std::string& out) {
    const std::string pad(static_cast<std::size_t>(depth), ' ');
    auto plain = [](const json& v) {
        return v.is_primitive() ||
               (v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_primitive(); }));
    };
    // A list of numbers, or a merged mesh's piece: one line each.
    const bool flat =
        (j.is_array() && std::all_of(j.begin(), j.end(), [](const json& v) { return v.is_primitive(); })) ||
        (j.is_object() && j.contains("position") && j.contains("size") && j.size() <= 4 &&
         std::all_of(j.begin(), j.end(), plain));
    if (!j.is_structured() || j.empty() || flat) {
        out += j.dump();
        return;
    }
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad + " ";
        // Keys exist only when walking an object; asking an array's iterator for one throws.
        // dump() adds the quotes and escapes. This json type sorts its keys, so the order in the
        // makers does not affect the text.
        if (object) out += json(it.key()).dump() + ": ";
        write(*it, depth + 1, out);
    }
    out += "\n" + pad + (object ? "}" : "]");
}
}  // namespace

std::string sceneText(const json& scene) {
    std::string out;
    write(scene, 0, out);
    return out + "\n";
}

json obj(const std::string& name, json pos, json rot) {
    return {{"name", name},
            {"position", pos},
            {"rotation", rot},
            {"components", json::array()},
            {"children", json::array()}};
}
json& add(json& o, json component) {
    o["components"].push_back(std::move(component));
    return o;
}
// The reference points into the parent's child list, and the next push to that list can move its
// elements. Finish with one child before adding its sibling.
json& child(json& parent, json c) {
    parent["children"].push_back(std::move(c));
    return parent["children"].back();
}
json mesh(const std::string& primitive, json size, json color, const std::string& material, bool shadows) {
    return {{"type", "MeshFilter"}, {"primitive", primitive}, {"size", size},
            {"color", color},       {"material", material},   {"castShadows", shadows}};
}
json boxCollider(json size, bool trigger, json center) {
    return {{"type", "BoxCollider"}, {"size", size}, {"isTrigger", trigger}, {"center", center}};
}
json kinematic() { return {{"type", "RigidBody"}, {"isKinematic", true}, {"mass", 500}}; }
json clip(const std::string& name, float length, int layer, json tracks) {
    return {{"name", name}, {"length", length}, {"layer", layer}, {"wrapMode", "loop"}, {"tracks", tracks}};
}
// An empty path leaves the key out, as for the store's turntable, which turns itself.
json track(const std::string& path, const std::string& property, json keys) {
    json t = {{"property", property}, {"keys", keys}};
    if (!path.empty()) t["path"] = path;
    return t;
}

json rect(json anchorMin, json anchorMax, json pivot, json size) {
    return {{"type", "RectTransform"},
            {"anchorMin", anchorMin},
            {"anchorMax", anchorMax},
            {"pivot", pivot},
            {"size", size}};
}
json image(json color, const std::string& picture, const std::string& fill) {
    json i = {{"type", "FillImage"}, {"color", color}, {"fillMethod", fill}};
    if (!picture.empty()) i["picture"] = picture;
    return i;
}
json text(const std::string& t, float size, json color) {
    return {{"type", "TextLabel"}, {"text", t}, {"fontSize", size}, {"color", color}};
}
json click(const std::string& target, const std::string& component, const std::string& handler) {
    // onClick is a list of calls; the extra braces make it a list holding one object.
    return {{"type", "UiButton"}, {"onClick", {{{"target", target}, {"component", component}, {"handler", handler}}}}};
}
json keys(bool isDefault, const std::vector<std::string>& names, bool hold) {
    json k = {{"type", "KeyButton"}};
    if (isDefault) k["default"] = true;
    if (!names.empty()) k["keys"] = names;
    if (hold) k["hold"] = true;
    return k;
}
// The rectangle is always component 0, so whatever is added next is component 1; callers index by
// this.
json ui(const std::string& name, json pos, json rectComponent) {
    json o = obj(name, pos);
    add(o, std::move(rectComponent));
    return o;
}
json label(const std::string& name, json pos, json size, const std::string& t, float fontSize, json color) {
    json o = ui(name, pos, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, size));
    json l = text(t, fontSize, color);
    // A caption as large as its button would otherwise lie over it and take the taps.
    l["raycastTarget"] = false;
    add(o, l);
    return o;
}
json button(const std::string& name, json pos, json size, json color, const std::string& caption,
            const std::string& handler, json anchor) {
    // One anchor serves as both minimum and maximum, so the button keeps its size and pos is an
    // offset from that point.
    json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, size));
    add(b, image(color, "panel"));
    add(b, click("gm", "GameManager", handler));
    b["children"].push_back(label("Caption", {0, 0, 0}, size, caption, 30));
    return b;
}
json panel(const std::string& name, const std::string& title, json color) {
    json p = ui(name, {0, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {560, 420}));
    p["active"] = false;
    add(p, image(color, "panel"));
    p["children"].push_back(label("Title", {0, 150, 0}, {520, 70}, title, 46));
    return p;
}

json notice(const std::string& parentPath, json pos, json anchor, float width, float fontSize) {
    constexpr float kHeight = 66;
    json n = ui("Notice", pos, rect(anchor, anchor, {0.5, 0.5}, {width, kHeight}));
    // These paths must match the names given below, and the caller must attach the result under
    // parentPath: "Canvas" gives "Canvas/Notice/Plate/Text".
    add(n, {{"type", "Notice"},
            {"plate", parentPath + "/Notice/Plate"},
            {"text", parentPath + "/Notice/Plate/Text"},
            {"sound", "refusal"}});
    // Only the plate starts inactive; the object carrying the Notice component stays active.
    json plate = ui("Plate", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    plate["active"] = false;
    // It tells, it does not stand in the way: taps go through to what is under it.
    json back = image({0.42, 0.07, 0.07, 0.93}, "panel");
    back["raycastTarget"] = false;
    add(plate, back);
    json line = label("Text", {0, 0, 0}, {width - 30, kHeight - 8}, "", fontSize, {1, 0.93, 0.7});
    // Component 1 is the text, since label() adds it after the rectangle.
    line["components"][1]["bold"] = true;
    plate["children"].push_back(line);
    n["children"].push_back(plate);
    return n;
}

}  // namespace builder
