#include "app/bench_report.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <vector>

extern char** environ;

namespace app {

namespace {

namespace fs = std::filesystem;

struct Child {
    int status = -1;
    std::string output;
    double wallSeconds = 0;
    double peakMiB = 0;
    std::chrono::steady_clock::time_point started;
    bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs a program with extra environment settings, collecting its standard output, its
// wall time and its peak resident memory (from the kernel's own account at exit).
Child runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    Child child;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const std::string& setting : extraEnv) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(setting);
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    child.started = start;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return child;
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) child.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    rusage usage{};
    wait4(pid, &child.status, 0, &usage);
    child.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    child.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return child;
}

// Runs of the headless process; the quickest counts.
constexpr int kHeadlessRuns = 10;

std::optional<double> matchNumber(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex(pattern))) return std::stod(m[1].str());
    return std::nullopt;
}

// One google-benchmark run of the benchmark binary; its JSON report by benchmark name.
std::map<std::string, nlohmann::json> runBenchmarks(const fs::path& benchBinary, const std::string& filter) {
    std::map<std::string, nlohmann::json> results;
    const Child child = runChild({benchBinary.string(), "--benchmark_filter=" + filter, "--benchmark_format=json"}, {});
    const nlohmann::json report = nlohmann::json::parse(child.output, nullptr, false);
    if (report.is_discarded() || !report.contains("benchmarks")) return results;
    for (const auto& b : report["benchmarks"]) {
        std::string name = b.value("name", "");
        name = name.substr(0, name.find('/'));
        results[name] = b;
    }
    return results;
}

struct Row {
    std::string figure;
    std::optional<double> value;
    std::string unit;
    std::string goal;
    // Whether the value meets the goal; empty when there is nothing to judge.
    std::optional<bool> met;
};

std::string shown(const Row& row) {
    if (!row.value) return "not measured";
    const double v = *row.value;
    return v >= 100 ? fmt::format("{:.0f} {}", v, row.unit) : fmt::format("{:.2f} {}", v, row.unit);
}

}  // namespace

int runBenchReport(const BenchOptions& options, std::ostream& out, std::ostream& err) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path benchBinary = options.benchBinary.empty() ? self.parent_path() / "stunt_bench" : options.benchBinary;
    const fs::path prefs = fs::temp_directory_path() / fmt::format("stuntrun-bench-{}", getpid());
    fs::create_directories(prefs);
    const std::string frames = std::to_string(options.frames);
    std::vector<Row> rows;

    // A headless process that starts, runs a one-second script on level 1 (the engine
    // started half-way) and quits: the quickest of ten runs, each on a fresh store, so
    // one hiccup of a busy machine does not stand for the game. It goes first, before
    // the window's runs have kept every core busy for seconds; its rows follow theirs.
    const fs::path script = prefs / "one-second.txt";
    std::ofstream(script) << "at 0 prefs int currentlevel 1\nat 0 prefs int tut 1\n"
                             "at 0.5 call GameManager StartEngine\nat 1 quit\n";
    std::optional<Child> headless;
    for (int run = 0; run < kHeadlessRuns; ++run) {
        const fs::path store = prefs / fmt::format("headless-{}", run);
        Child child = runChild({self.string(), "run", "--headless", "--scene", "_GamePlay", "--prefs", store.string(),
                                "--script", script.string(), "--trace", "/dev/null"},
                               {});
        if (!child.ok()) {
            headless = child;
            break;
        }
        if (!headless || child.wallSeconds < headless->wallSeconds) headless = child;
    }

    // The window's figures come from the game itself, drawing the level offscreen.
    const std::vector<std::string> playArgs = {self.string(), "play",    "--scene",      "_GamePlay",      "--level",
                                               "1",           "--prefs", prefs.string(), "--bench-frames", frames};
    const Child all = runChild(playArgs, {"SDL_VIDEODRIVER=offscreen"});
    rows.push_back({"gameplay fps offscreen, all cores",
                    all.ok() ? matchNumber(all.output, "fps: ([0-9.]+)") : std::nullopt,
                    "fps",
                    ">= 240",
                    {}});
    const Child two = runChild(playArgs, {"SDL_VIDEODRIVER=offscreen", "LP_NUM_THREADS=2"});
    rows.push_back({"gameplay fps offscreen, LP_NUM_THREADS=2",
                    two.ok() ? matchNumber(two.output, "fps: ([0-9.]+)") : std::nullopt,
                    "fps",
                    "(2.5x a peer)",
                    {}});
    rows.push_back({"peak memory, window", all.ok() ? std::optional(all.peakMiB) : std::nullopt, "MiB", "<= 120", {}});

    // From starting the process to the first frame of the level swapped onto the window
    // (the window shows with it), as the player launches it: with what earlier runs
    // baked and kept (the frame-rate runs above made sure of that), and once more on a
    // machine that never ran the game, with an empty cache folder (the GL driver's
    // compiled shaders live there too).
    const std::vector<std::string> firstArgs = {self.string(), "play",    "--scene",      "_GamePlay",      "--level",
                                                "1",           "--prefs", prefs.string(), "--bench-frames", "1"};
    auto firstFrameMs = [](const Child& c) -> std::optional<double> {
        if (!c.ok()) return std::nullopt;
        const auto shownAt = matchNumber(c.output, "first frame shown at: ([0-9]+) ns");
        if (!shownAt) return std::nullopt;
        const double startedAt = static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(c.started.time_since_epoch()).count());
        return (*shownAt - startedAt) / 1e6;
    };
    // The median of three launches, with the whole run of that same launch.
    std::vector<std::pair<double, double>> launches;
    for (int round = 0; round < 3; ++round) {
        const Child first = runChild(firstArgs, {"SDL_VIDEODRIVER=offscreen"});
        if (const auto ms = firstFrameMs(first)) launches.emplace_back(*ms, first.wallSeconds * 1000);
    }
    std::sort(launches.begin(), launches.end());
    std::optional<double> warm, wholeRun;
    if (!launches.empty()) {
        warm = launches[launches.size() / 2].first;
        wholeRun = launches[launches.size() / 2].second;
    }
    rows.push_back({"launch to first level frame", warm, "ms", "<= 250", {}});
    rows.push_back({"launch, first frame and quit (whole run)", wholeRun, "ms", "(kept)", {}});
    const fs::path emptyCache = prefs / "cache";
    fs::create_directories(emptyCache);
    const Child cold = runChild(firstArgs, {"SDL_VIDEODRIVER=offscreen", "XDG_CACHE_HOME=" + emptyCache.string()});
    rows.push_back({"launch to first level frame, nothing cached", firstFrameMs(cold), "ms", "(kept)", {}});

    const bool headlessOk = headless && headless->ok();
    rows.push_back({"headless process, 1-s script on level 1",
                    headlessOk ? std::optional(headless->wallSeconds * 1000) : std::nullopt,
                    "ms",
                    "<= 30",
                    {}});
    rows.push_back(
        {"peak memory, headless", headlessOk ? std::optional(headless->peakMiB) : std::nullopt, "MiB", "<= 24", {}});

    if (!fs::exists(benchBinary)) {
        err << "stuntrun bench: no benchmark binary at " << benchBinary.string()
            << " (build the default preset with benchmarks on)\n";
    } else {
        auto results =
            runBenchmarks(benchBinary, "BM_MissionLevel1_FullGame|BM_PhysicsStep|BM_AsyncLoadGameplay|BM_DurableSave");
        auto counter = [&](const std::string& name, const std::string& key) -> std::optional<double> {
            if (!results.count(name) || !results[name].contains(key)) return std::nullopt;
            return results[name][key].get<double>();
        };
        auto msOf = [&](const std::string& name) -> std::optional<double> {
            if (!results.count(name)) return std::nullopt;
            const auto& b = results[name];
            const double t = b.value("real_time", 0.0);
            const std::string unit = b.value("time_unit", "ns");
            const double scale = unit == "ms" ? 1 : unit == "us" ? 1e-3 : unit == "s" ? 1e3 : 1e-6;
            return t * scale;
        };
        rows.push_back(
            {"full mission vs real time", counter("BM_MissionLevel1_FullGame", "x_real_time"), "x", ">= 2000", {}});
        std::optional<double> ratio;
        if (auto ours = msOf("BM_PhysicsStepOurSystem"), bare = msOf("BM_PhysicsStepBareBullet");
            ours && bare && *bare > 0)
            ratio = *ours / *bare;
        rows.push_back({"physics step, ours / bare Bullet", ratio, "x", "close to 1", {}});
        rows.push_back({"async load of _GamePlay", msOf("BM_AsyncLoadGameplay"), "ms", "<= 150", {}});
        rows.push_back({"durable save", msOf("BM_DurableSave"), "ms", "(kept)", {}});
    }
    fs::remove_all(prefs);

    for (Row& row : rows) {
        if (!row.value) continue;
        const std::smatch m = [&] {
            std::smatch match;
            static const std::regex goal("^(<=|>=) ([0-9.]+)$");
            std::regex_match(row.goal, match, goal);
            return match;
        }();
        if (m.empty()) continue;
        const double limit = std::stod(m[2].str());
        row.met = m[1] == "<=" ? *row.value <= limit : *row.value >= limit;
    }
    out << fmt::format("{:<44} {:>14} {:>16}  {}\n", "figure", "measured", "goal", "");
    for (const Row& row : rows)
        out << fmt::format("{:<44} {:>14} {:>16}  {}\n", row.figure, shown(row), row.goal,
                           row.met ? (*row.met ? "met" : "MISSED") : "");
    return 0;
}

}  // namespace app
