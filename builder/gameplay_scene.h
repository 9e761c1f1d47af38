#pragma once
// The gameplay scene is written by code from compact data: the levels' courses
// (content/courses/levels.json) and the eight cars, expanded into objects, so a new
// level is a few lines of pieces rather than hundreds of objects by hand.
#include <nlohmann/json.hpp>
#include <string>

namespace builder {

// Where a level's start pose stands along its course: on the start line, the road
// reaching back behind it (see the course's run-in).
constexpr float kStartDistance = 0.0f;

// The whole "_GamePlay" scene document for these courses; `error` says what is wrong
// with the course data (file place included) when the result is null.
nlohmann::json buildGameplayScene(const nlohmann::json& courses, const std::string& file, std::string& error);

}  // namespace builder
