#pragma once
// `stuntrun bench`: the figures that matter for a player's machine, measured in one run
// and printed beside their goals: the level drawn offscreen and in a window, start-up,
// memory, a whole mission, the physics step, the level's asynchronous load and a durable
// save. Where other open driving games are installed (SuperTuxKart, TORCS), the same run
// measures them the same way and prints their figures beside ours.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct BenchOptions {
    int frames = 600;                   // frames drawn for the frame-rate figures
    std::filesystem::path benchBinary;  // empty: stunt_bench beside this program
};

// Always 0 once the table is printed; a figure that could not be measured says so.
int runBenchReport(const BenchOptions& options, std::ostream& out, std::ostream& err);

// What SuperTuxKart says of its own timed race ("profile: Number of frames: N time T,
// Average FPS: F"): its frame rate and the race's length in seconds of wall time.
struct PeerFrameReport {
    double fps = 0;
    double raceSeconds = 0;
};
std::optional<PeerFrameReport> parseStkProfile(std::string_view text);

// The game seconds of a TORCS race run from the command line: its last "Sim Time: S [s]"
// line, printed as the leader finishes a lap.
std::optional<double> parseTorcsSimSeconds(std::string_view text);

// The verdict of a goal of "at least `goal` times the peer's figure": the ratio and
// "met" or "MISSED"; "(no peer here)" when the peer is not installed, "(peer failed)" or
// "not measured" when either figure is missing.
std::string ratioVerdict(std::optional<double> ours, std::optional<double> peer, double goal, bool peerInstalled);

}  // namespace app
