#pragma once
// Small makers of scene-file objects and components, shared by every scene the game's
// content tool writes: an object is a name, a pose, components and children.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace builder {

using nlohmann::json;

// The top edge of the screen every screen leaves to the ad layer's banner strip (the
// strip is 54 units of the ad layer's canvas; the rest is air between them).
constexpr float kBannerBand = 60;

// --- objects and 3D components ---
json obj(const std::string& name, json pos = {0, 0, 0}, json rot = {0, 0, 0});
json& add(json& o, json component);
json& child(json& parent, json c);
json mesh(const std::string& primitive, json size, json color, const std::string& material = "matte",
          bool shadows = true);
json boxCollider(json size, bool trigger = false, json center = {0, 0, 0});
json kinematic();
json clip(const std::string& name, float length, int layer, json tracks);
json track(const std::string& path, const std::string& property, json keys);

// --- the display ---
json rect(json anchorMin, json anchorMax, json pivot, json size);
json image(json color, const std::string& picture = "", const std::string& fill = "none");
json text(const std::string& t, float size, json color = {1, 1, 1});
json click(const std::string& target, const std::string& component, const std::string& handler);
// The keys that press a button as a tap: `isDefault` for Return and Space (the panel's
// default), and any others by name; `hold` makes the key the finger, held while it is.
json keys(bool isDefault, const std::vector<std::string>& names = {}, bool hold = false);
// The back key and a pad's Start, which pause a drive and resume it.
inline const std::vector<std::string> kPauseKeys = {"back", "pause"};
json ui(const std::string& name, json pos, json rectComponent);
json label(const std::string& name, json pos, json size, const std::string& t, float fontSize, json color = {1, 1, 1});
// A panel-picture button whose click calls `handler` on the mission controller tagged "gm".
json button(const std::string& name, json pos, json size, json color, const std::string& caption,
            const std::string& handler, json anchor = {0.5, 0.5});
// A hidden panel with a title, shown by the mission controller at pause and at the endings.
json panel(const std::string& name, const std::string& title, json color);
// The screen's notice (frontend/Notice): a plate, hidden until a press is refused, with
// the line that says why, at `pos` from `anchor` under the object at `parentPath`.
json notice(const std::string& parentPath, json pos, json anchor, float width = 760, float fontSize = 30);

// The text of a scene file: indented, but a list of plain numbers (a position, a
// colour, a size) stays on one line, which keeps generated scenes small and readable.
std::string sceneText(const json& scene);

}  // namespace builder
