/*
 * Drives the chosen levels one after another with the autopilot and prints a table row for each.
 * verifyLevels takes the limits from chooseLevels; driveLevel then writes a script with
 * levelScript, runs it headless and learns the ending by reading back the trace of that run. Each
 * level number has its own folder for script, preferences and trace, which keeps the drives of
 * different levels apart.
 */
#include "app/verify_levels.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

#include "app/car_actions.h"
#include "app/game_actions.h"
#include "app/headless.h"
#include "platform/core/text.h"
#include "state/keys.h"

namespace app {

namespace {

// The countdown starts one frame after ignition, so the run and the time sums in driveLevel must
// share this rate.
constexpr double kFps = 60;

struct Outcome {
    // Doubles as the sign that no ending has been seen yet; once it changes, later mission events
    // are ignored.
    std::string result = "not finished";
    double used = 0;  // seconds of the limit
    double rating = 0;
    double health = 0;
    double reachedZ = 0;  // how far along the course the car got
};

Outcome driveLevel(int level, int car, double limit, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto script = dir / "drive.txt";
    // The unnamed stream closes at the end of this statement, so the script is written out before
    // the runner opens it.
    std::ofstream(script) << levelScript(level, car, "at 1 autopilot on\n");
    HeadlessOptions options;
    options.scene = "_GamePlay";
    options.prefsDir = dir / "prefs";
    options.script = script;
    // A 60 s limit gives a 62.5 s run: 0.5 s to ignition, the limit, and 2 s over.
    options.seconds = kIgnitionAt + limit + 2;
    options.fps = kFps;
    options.trace = dir / "trace.jsonl";
    HeadlessRunner runner;
    addGameActions(runner);
    addCarActions(runner, 30);
    std::ostringstream quiet;
    Outcome outcome;
    if (runner.run(options, quiet) != 0) {
        outcome.result = "did not run";
        return outcome;
    }
    std::ifstream trace(options.trace);
    std::string line;
    const double start = kIgnitionAt + 1 / kFps;
    while (std::getline(trace, line)) {
        // With exceptions turned off, a broken line parses to a discarded value, which is no
        // object and so is skipped.
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_object() && e.value("event", "") == "car" && outcome.result == "not finished")
            outcome.reachedZ = e["position"][2].get<double>();
        if (!e.is_object() || e.value("event", "") != "mission") continue;
        const std::string result = e.value("result", "");
        // timeLeft is a share of the limit: 0.25 left of 60 s makes 45 s used.
        if (result == "completed" && outcome.result == "not finished") {
            outcome.result = "finished";
            // The countdown runs on game time, which slow motion stretches: its bar says
            // how much of the limit was used.
            outcome.used = limit * (1 - e.value("timeLeft", 1.0));
            outcome.rating = e.value("rating", 0.0);
            outcome.health = e.value("health", 0.0);
        }
        // Here the time used is counted from the start of the countdown at about 0.517: a wreck at
        // 20.517 gives 20 s.
        if ((result == "wreck" || result == "timeout") && outcome.result == "not finished") {
            outcome.result = result == "wreck" ? "wrecked" : "out of time";
            outcome.used = e.value("t", 0.0) - start;
        }
    }
    return outcome;
}

}  // namespace

std::string levelScript(int level, int car, const std::string& driving) {
    // The car is bought first: the game drives only a car the player owns (car 0 always is).
    const std::string owned =
        car > 0 ? fmt::format("at 0 prefs int {} 1\n", state::kCarKeys[static_cast<std::size_t>(car)]) : "";
    // Lines play in file order, each waiting for those above it, so `driving` cannot act before
    // the ignition.
    return owned + fmt::format(
                       "at 0 prefs int currentlevel {0}\nat 0 prefs int unlockedlevel {0}\nat 0 prefs int currentcar "
                       "{1}\nat 0 prefs int tut 1\nat {2} call GameManager StartEngine\n{3}",
                       level, car, kIgnitionAt, driving);
}

// Levels are appended to `chosen` one by one, so after a 2 it may hold those before the bad one;
// use it only after a 0.
int chooseLevels(const std::vector<int>& asked, std::vector<LevelLimit>& chosen, std::ostream& err) {
    const std::string file = std::string(STUNT_CONTENT_DIR) + "/courses/levels.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto data = platform::parseJsonText(text.str(), file, error);
    if (!error.empty()) {
        err << "stuntrun: " << error << "\n";
        return 2;
    }
    if (!data.contains("levels") || !data["levels"].is_array()) {
        err << "stuntrun: " << file << ": expected {\"levels\": [...]}\n";
        return 2;
    }
    const auto& levels = data["levels"];
    std::vector<int> numbers = asked;
    if (numbers.empty())
        for (std::size_t i = 0; i < levels.size(); ++i) numbers.push_back(static_cast<int>(i) + 1);
    for (int level : numbers) {
        if (level < 1 || level > static_cast<int>(levels.size())) {
            err << fmt::format("stuntrun: --level {}: {} has levels 1 to {}\n", level, file, levels.size());
            return 2;
        }
        // Levels count from 1 and the array from 0: level 3 reads entry 2.
        chosen.push_back({level, levels[static_cast<std::size_t>(level - 1)].value("time", 0.0)});
    }
    return 0;
}

int verifyLevels(const VerifyOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<LevelLimit> chosen;
    if (const int code = chooseLevels(options.levels, chosen, err); code != 0) return code;
    // The process id and the car keep two processes running at once out of each other's folders.
    const auto dir = std::filesystem::temp_directory_path() /
                     fmt::format("stuntrun-verify-{}-{}", static_cast<long>(::getpid()), options.car);
    out << fmt::format("car {}\n{:>5}  {:<13} {:>16}  {:>6}  {:>6}  {}\n", options.car, "level", "result", "time used",
                       "health", "rating", "reached z");
    int unfinished = 0;
    for (const auto [level, limit] : chosen) {
        const Outcome o = driveLevel(level, options.car, limit, dir / std::to_string(level));
        if (o.result != "finished") ++unfinished;
        out << fmt::format("{:>5}  {:<13} {:>5.1f} / {:>3.0f} s {:>3.0f}%  {:>6.2f}  {:>6.2f}  {:>5.0f} m\n", level,
                           o.result, o.used, limit, 100 * o.used / limit, o.health, o.rating, o.reachedZ);
    }
    // With an error code a folder that cannot be removed raises no exception, so the results still
    // count.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    out << fmt::format("{} of {} finished\n", chosen.size() - static_cast<std::size_t>(unfinished), chosen.size());
    return unfinished == 0 ? 0 : 1;
}

}  // namespace app
