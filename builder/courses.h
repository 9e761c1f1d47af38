#pragma once
// A level's course from its compact data: the road with its rails, kerbs and scenery,
// the hazards and gates laid along +z, the route the autopilot follows, and the ending
// point the finish trigger waits at.
#include <nlohmann/json.hpp>
#include <string>

namespace builder {

struct Course {
    nlohmann::json root;    // "Level<N>": the level's trap set
    nlohmann::json ending;  // "End<N>": where the car comes to rest
    float length = 0;       // from the start to the finish line, for the progress bar
    float originX = 0;      // levels lie side by side along x
};

// Expands level `number` (from 1) of the course data; returns what is wrong with it,
// `where` naming the file and the level, or an empty text.
std::string buildCourse(int number, const nlohmann::json& level, const std::string& where, Course& out);

}  // namespace builder
