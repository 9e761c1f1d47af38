#include "app/playtest.h"

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "app/car_actions.h"
#include "app/game_actions.h"
#include "app/headless.h"
#include "app/novice_actions.h"
#include "app/runtime.h"
#include "app/verify_levels.h"
#include "mission/GameManager.h"
#include "platform/core/engine.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The novice takes the wheel once the engine is running.
constexpr double kNoviceAt = 1;
// A run ends this long after the mission is decided, so the trace holds how it ended.
constexpr double kAfterTheEnd = 1;

// How one run went, read from its trace.
struct RunResult {
    std::string end = "unfinished";  // finished, wreck, too slow, fell off, timeout
    double used = 0;                 // share of the limit, for a finished run
    double health = 1;
    std::map<std::string, double> hurtBy;  // health lost to each cause
};

RunResult readTrace(const fs::path& file) {
    RunResult r;
    bool stopped = false, fell = false;
    std::string mission;
    std::ifstream trace(file);
    std::string line;
    while (std::getline(trace, line)) {
        const auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const std::string event = e.value("event", "");
        // Other events (a rescue's "respawn" among them) say nothing of how it ended.
        if (event == "gate" && e.value("result", "") == "stopped") stopped = true;
        if (event == "novice" && e.value("what", "") == "fell") fell = true;
        if (event == "novice" && e.value("what", "") == "hit" && mission.empty()) {
            r.hurtBy[e.value("by", "road")] += e.value("damage", 0.0);
            r.health = e.value("health", r.health);
        }
        if (event != "mission" || !mission.empty()) continue;
        const std::string result = e.value("result", "");
        if (result == "completed") {
            mission = result;
            // The countdown's bar: slow motion counts as the player sees it.
            r.used = 1 - e.value("timeLeft", 1.0);
            r.health = e.value("health", r.health);
        } else if (result == "wreck" || result == "timeout") {
            mission = result;
        }
    }
    if (mission == "completed") r.end = "finished";
    if (mission == "wreck") r.end = "wreck";
    // A gate that stopped the car, or a fall, leaves it waiting for the countdown.
    if (mission == "timeout") r.end = stopped ? "too slow" : fell ? "fell off" : "timeout";
    if (r.end == "wreck") r.health = 0;
    return r;
}

nlohmann::json asJson(const RunResult& r) {
    return {{"end", r.end}, {"used", r.used}, {"health", r.health}, {"hurtBy", r.hurtBy}};
}

RunResult fromJson(const nlohmann::json& j) {
    RunResult r;
    r.end = j.value("end", "unfinished");
    r.used = j.value("used", 0.0);
    r.health = j.value("health", 0.0);
    if (j.contains("hurtBy")) r.hurtBy = j["hurtBy"].get<std::map<std::string, double>>();
    return r;
}

struct Job {
    int level;
    int run;
    double limit;
};

// One run of the novice on one level, its result left in `dir`/result.json.
void playOne(const Job& job, int car, const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "drive.txt") << levelScript(job.level, car,
                                                    fmt::format("at {} novice {}\n", kNoviceAt, job.run));
    HeadlessOptions options;
    options.scene = "_GamePlay";
    options.prefsDir = dir / "prefs";
    options.script = dir / "drive.txt";
    // Slow motion stretches the countdown in unscaled time; the run ends early anyway.
    options.seconds = kIgnitionAt + 2 * job.limit + 5;
    options.trace = dir / "trace.jsonl";
    HeadlessRunner runner;
    addGameActions(runner);
    addNoviceActions(runner);
    addCarActions(runner, 0);
    double decidedAt = -1;
    runner.onEveryFrame([&decidedAt](Runtime& runtime) {
        platform::Engine& engine = runtime.engine();
        const double now = engine.clock().unscaledTime();
        if (decidedAt < 0 && (GameManager::mc || GameManager::mf)) decidedAt = now;
        if (decidedAt >= 0 && now >= decidedAt + kAfterTheEnd) engine.quit();
    });
    std::ostringstream quiet;
    nlohmann::json result;
    if (runner.run(options, quiet) == 0)
        result = asJson(readTrace(options.trace));
    else
        result = {{"end", "did not run"}};
    std::ofstream(dir / "result.json") << result.dump() << "\n";
    std::error_code ignored;
    fs::remove_all(dir / "prefs", ignored);
    fs::remove(options.trace, ignored);
}

// The runs are independent; each worker process plays every n-th of them. Processes,
// not threads: a mission's controller is one per process.
bool playAll(const std::vector<Job>& jobs, int car, const fs::path& dir, std::ostream& err) {
    const std::size_t workers =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(jobs.size(), 1));
    std::vector<pid_t> pids;
    for (std::size_t w = 0; w < workers; ++w) {
        const pid_t pid = ::fork();
        if (pid < 0) {
            err << "stuntrun: playtest could not start a worker process\n";
            break;
        }
        if (pid == 0) {
            for (std::size_t j = w; j < jobs.size(); j += workers) playOne(jobs[j], car, dir / std::to_string(j));
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    bool ok = pids.size() == workers;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The most common of `counts`, the first in name order on a tie, with its count.
template <class T>
std::pair<std::string, T> commonest(const std::map<std::string, T>& counts) {
    std::pair<std::string, T> best{"-", T{}};
    for (const auto& [name, n] : counts)
        if (n > best.second) best = {name, n};
    return best;
}

std::string levelLine(int level, const std::vector<RunResult>& runs) {
    std::vector<double> used, health;
    std::map<std::string, int> ends;
    std::map<std::string, double> hurt;
    double hurtTotal = 0;
    for (const RunResult& r : runs) {
        ++ends[r.end];
        if (r.end == "finished") {
            used.push_back(r.used);
            health.push_back(r.health);
        }
        for (const auto& [by, lost] : r.hurtBy) {
            hurt[by] += lost;
            hurtTotal += lost;
        }
    }
    const double finished = runs.empty() ? 0 : static_cast<double>(used.size()) / static_cast<double>(runs.size());
    const auto [end, endCount] = commonest(ends);
    const auto [by, lost] = commonest(hurt);
    const std::string usedText = used.empty() ? "-" : fmt::format("{:.0f} %", 100 * median(used));
    const std::string healthText = health.empty() ? "-" : fmt::format("{:.2f}", median(health));
    const std::string hurtText = hurtTotal > 0 ? fmt::format("{} {:.0f} %", by, 100 * lost / hurtTotal) : "-";
    return fmt::format("{:>5}  {:>6.0f} %  {:>9}  {:>6}  {:<15}  {}\n", level, 100 * finished, usedText, healthText,
                       fmt::format("{} ({})", end, endCount), hurtText);
}

}  // namespace

int playtest(const PlaytestOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<LevelLimit> chosen;
    if (const int code = chooseLevels(options.levels, chosen, err); code != 0) return code;
    std::vector<Job> jobs;
    for (const auto& [level, limit] : chosen)
        for (int run = 0; run < options.runs; ++run) jobs.push_back({level, run, limit});
    const fs::path dir =
        fs::temp_directory_path() / fmt::format("stuntrun-playtest-{}-{}", static_cast<long>(::getpid()), options.car);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // Whatever is buffered would be written again by every worker.
    out.flush();
    err.flush();
    const bool played = playAll(jobs, options.car, dir, err);
    out << fmt::format("car {}, {} runs a level by a new player (seeds 0 to {})\n", options.car, options.runs,
                       options.runs - 1);
    out << fmt::format("{:>5}  {:>8}  {:>9}  {:>6}  {:<15}  {}\n", "level", "finished", "time used", "health",
                       "commonest end", "hurt most by");
    bool allRan = played;
    std::size_t j = 0;
    for (const auto& [level, limit] : chosen) {
        std::vector<RunResult> runs;
        for (int run = 0; run < options.runs; ++run, ++j) {
            std::ifstream in(dir / std::to_string(j) / "result.json");
            const auto result = nlohmann::json::parse(in, nullptr, false);
            runs.push_back(result.is_object() ? fromJson(result) : RunResult{"did not run"});
            if (runs.back().end == "did not run") allRan = false;
        }
        out << levelLine(level, runs);
    }
    fs::remove_all(dir, ignored);
    if (!allRan) err << "stuntrun: playtest: some runs could not be played\n";
    return allRan ? 0 : 1;
}

}  // namespace app
