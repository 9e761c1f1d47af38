#pragma once
// Every key the game keeps between runs, in one place. The garage order of the car
// keys is also the order of the cars in the gameplay scene, so "currentcar" picks the
// same car in both.
#include <array>
#include <string>
#include <string_view>

namespace state {

// float: 1 = sound on, 0 = off.
inline constexpr std::string_view kSound = "sound";
// text: "tlt" tilt, "strng" steering wheel, "btc" buttons.
inline constexpr std::string_view kControl = "control";
inline constexpr std::string_view kControlTilt = "tlt";
inline constexpr std::string_view kControlWheel = "strng";
inline constexpr std::string_view kControlButtons = "btc";
// int: the player's money.
inline constexpr std::string_view kCash = "cash";
// int: the level chosen for play, from 1.
inline constexpr std::string_view kCurrentLevel = "currentlevel";
// int: the highest level that may be played, from 1.
inline constexpr std::string_view kUnlockedLevel = "unlockedlevel";
// int: the selected car, its place in the garage order.
inline constexpr std::string_view kCurrentCar = "currentcar";
// int: 1 once the boost tutorial is done.
inline constexpr std::string_view kTutorial = "tut";
// int: 1 shows the ghost of the level's best run in a later attempt, 0 not.
inline constexpr std::string_view kGhost = "ghost";
inline constexpr int kGhostDefault = 1;
// What an on/off setting is before the player sets it.
inline int switchDefault(std::string_view key) { return key == kGhost ? kGhostDefault : 0; }
// text: the tick count of the last claimed timed reward.
inline constexpr std::string_view kLastTimeOpen = "LastTimeOpen";

// float per level: "star" followed by the level number in decimal, e.g. star12.
inline constexpr std::string_view kStarPrefix = "star";
inline std::string starKey(int level) { return std::string(kStarPrefix) + std::to_string(level); }

// int per car: 1 = owned. Car 0 reads with default 1 and is never written.
inline constexpr std::array<std::string_view, 8> kCarKeys = {"mustang", "mustang2", "gtr",    "audi",
                                                             "muscle",  "bmw",      "police", "skyline"};
inline constexpr int kCarCount = static_cast<int>(kCarKeys.size());
inline int carOwnedDefault(int car) { return car == 0 ? 1 : 0; }

}  // namespace state
