#include "app/bench_report.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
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
    // When each piece of the output arrived: where it ends in `output`, and the time.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals;
    bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs a program with extra environment settings, collecting its standard output, its
// wall time and its peak resident memory (from the kernel's own account at exit). With
// a time limit (for the other games, which may wait for a player when they do not take
// an option as meant), it runs in a process group of its own, all of which is killed
// when the time is up.
Child runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               std::chrono::seconds limit = std::chrono::seconds::zero()) {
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
    const bool limited = limit > std::chrono::seconds::zero();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (limited) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    child.started = start;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return child;
    }
    char buffer[4096];
    pollfd ready{pipeFds[0], POLLIN, 0};
    for (;;) {
        int waitMs = -1;
        if (limited) {
            const auto left = start + limit - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) {
                kill(-pid, SIGKILL);
                break;
            }
            waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        const int polled = poll(&ready, 1, waitMs);
        if (polled < 0 && errno != EINTR) break;
        if (polled <= 0) continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        child.output.append(buffer, static_cast<std::size_t>(n));
        child.arrivals.emplace_back(child.output.size(), std::chrono::steady_clock::now());
    }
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

// When the output up to `pos` had reached us.
std::optional<std::chrono::steady_clock::time_point> arrivalOf(const Child& child, std::size_t pos) {
    for (const auto& [end, at] : child.arrivals)
        if (end > pos) return at;
    return std::nullopt;
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A program on the PATH, or where Debian puts games (/usr/games, often not on the PATH).
std::optional<fs::path> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(std::string(path != nullptr ? path : "") + ":/usr/games:/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A virtual 1280x720 screen for the window rows, started once for the whole bench: our
// game and the peers draw into the same server, no timed run waits for a server of its
// own, and each game's peak memory is its own (a game run under xvfb-run is accounted
// the larger of the server and the game, the kernel's figure for the reaped tree).
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& xvfb) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The server picks a free display itself and writes its number once it takes
        // clients, so several benches on one machine never race for one.
        std::vector<std::string> args = {
            xvfb.string(), "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The window rows draw this many frames of the level, ours and the peer's alike.
constexpr int kWindowFrames = 240;
// Rounds of the window rows, ours and the peer's taken in turn so the machine's load
// falls on both alike; the median of each counts.
constexpr int kWindowRounds = 3;
// SuperTuxKart's timed race advances one 1/120-s step of its clock per frame drawn, so
// two seconds of it are as many frames as ours draws.
constexpr int kStkFramesPerRaceSecond = 120;
static_assert(kWindowFrames % kStkFramesPerRaceSecond == 0, "its race lasts whole seconds");
// TORCS races of one car: one lap and this many, so the difference between the two
// is the racing alone, without its start-up.
constexpr int kTorcsLaps = 20;
constexpr int kTorcsRounds = 3;
// Longer than any peer's run takes on a slow machine; a run past it stands for nothing.
constexpr std::chrono::seconds kPeerTimeLimit{90};

// SuperTuxKart's own "level 2" of its six graphics presets, the one above its very
// lowest (which also freezes the characters and thins the particles): the plain
// pipeline without dynamic lights, no shadows, no screen effects, no high-definition
// textures. Its twofold anisotropic filtering is off: Mesa's software rasterizer does
// it so slowly that the race crawls at a few frames a second, which would flatter us.
// Unpaced (no frame cap, no vsync), sound and internet off, a 1280x720 window; in a
// private home of its own, never the player's.
void writeStkConfig(const fs::path& configDir) {
    fs::create_directories(configDir);
    std::ofstream(configDir / "config.xml") << R"(<?xml version="1.0"?>
<stkconfig version="8" >
    <Audio sfx_on="false" music_on="false" />
    <Video real_width="1280" real_height="720" width="1280" height="720" fullscreen="false"
        max_fps="1000" enable_high_definition_textures="2" hq_mipmap="false" enable_glow="false"
        enable_bloom="false" enable_light_shaft="false" enable_dynamic_lights="false" enable_dof="false" />
    <GFX particles-effecs="2" animated-characters="true" anisotropic="0" swap-interval="0"
        motionblur_enabled="false" mlaa="false" ssao="false" light_scatter="false"
        shadows_resolution="0" Degraded_IBL="true" />
    <enable_internet value="0" />
</stkconfig>
)";
}

// A TORCS race of one robot car on one road track, for its command-line mode.
void writeTorcsRace(const fs::path& file, int laps) {
    std::ofstream(file) << fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<params name="Bench Race" type="param" mode="mw">
  <section name="Header">
    <attstr name="name" val="Bench Race"/>
    <attnum name="priority" val="10"/>
  </section>
  <section name="Tracks">
    <attnum name="maximum number" val="1"/>
    <section name="1">
      <attstr name="name" val="g-track-1"/>
      <attstr name="category" val="road"/>
    </section>
  </section>
  <section name="Races">
    <section name="1">
      <attstr name="name" val="Bench Race"/>
    </section>
  </section>
  <section name="Bench Race">
    <attnum name="distance" val="0"/>
    <attnum name="laps" val="{}"/>
    <attstr name="type" val="race"/>
    <attstr name="starting order" val="drivers list"/>
    <attstr name="display mode" val="results only"/>
    <attstr name="display results" val="no"/>
  </section>
  <section name="Drivers">
    <attnum name="maximum number" val="1"/>
    <section name="1">
      <attnum name="idx" val="1"/>
      <attstr name="module" val="berniw"/>
    </section>
  </section>
</params>
)",
                                       laps);
}

struct Row {
    std::string figure;
    std::optional<double> value;
    std::string unit;
    std::string goal;
    // Whether the value meets the goal; empty when there is nothing to judge.
    std::optional<bool> met;
    // The peer's figure, when one was measured beside ours.
    std::string peer;
    // The verdict of a goal set against the peer, printed in place of met/MISSED.
    std::string verdict;
};

std::string formatted(double v, const std::string& unit) {
    return v >= 100 ? fmt::format("{:.0f} {}", v, unit) : fmt::format("{:.2f} {}", v, unit);
}

std::string shown(const Row& row) { return row.value ? formatted(*row.value, row.unit) : "not measured"; }

// A peer's figure for the peer column: blank where the peer is not installed.
std::string peerFigure(const std::string& peer, bool installed, std::optional<double> value, const std::string& unit) {
    if (!installed) return "";
    return value ? peer + " " + formatted(*value, unit) : peer + " failed";
}

std::optional<double> parsedNumber(const std::string& text) {
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<PeerFrameReport> parseStkProfile(std::string_view text) {
    static const std::regex line(
        R"(Number of frames: [0-9]+ time ([0-9]+(\.[0-9]+)?), Average FPS: ([0-9]+(\.[0-9]+)?))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(text.begin(), text.end(), m, line)) return std::nullopt;
    const auto seconds = parsedNumber(m[1].str()), fps = parsedNumber(m[3].str());
    if (!seconds || !fps || *seconds <= 0 || *fps <= 0) return std::nullopt;
    return PeerFrameReport{*fps, *seconds};
}

std::optional<double> parseTorcsSimSeconds(std::string_view text) {
    static const std::regex line(R"(Sim Time: *([0-9]+(\.[0-9]+)?) \[s\])");
    std::optional<double> last;
    using Lines = std::regex_iterator<std::string_view::const_iterator>;
    for (Lines it(text.begin(), text.end(), line); it != Lines(); ++it) last = parsedNumber((*it)[1].str());
    return last;
}

std::string ratioVerdict(std::optional<double> ours, std::optional<double> peer, double goal, bool peerInstalled) {
    if (!peerInstalled) return "(no peer here)";
    if (!peer || *peer <= 0) return "(peer failed)";
    if (!ours) return "not measured";
    const double ratio = *ours / *peer;
    return fmt::format("{:.2f}x {}", ratio, ratio >= goal ? "met" : "MISSED");
}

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
                    "(kept)",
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

    // The level in a 1280x720 window on a virtual screen, ours beside SuperTuxKart's
    // timed race on the same screen (its low preset, one kart, no menus) where it is
    // installed, all cores and two rendering threads, taken in turns.
    const std::optional<fs::path> xvfb = findProgram("Xvfb");
    const std::optional<fs::path> stk = findProgram("supertuxkart");
    // Its log line by line, so the moment it reports the race is seen as it happens.
    const std::optional<fs::path> stdbuf = findProgram("stdbuf");
    std::optional<VirtualDisplay> screen;
    if (xvfb) screen.emplace(*xvfb);
    const bool windowed = screen && !screen->display().empty();
    struct WindowFigures {
        std::vector<double> fps, firstFrameMs, peakMiB;
    };
    WindowFigures ourWindow[2], stkWindow[2];  // all cores, LP_NUM_THREADS=2
    const fs::path stkHome = prefs / "stk-home";
    std::vector<std::string> stkArgs;
    if (stdbuf) stkArgs = {stdbuf->string(), "-oL"};
    if (stk) {
        writeStkConfig(stkHome / ".config" / "supertuxkart" / "config-0.10");
        for (const char* dir : {".config", ".local/share", ".cache"}) fs::create_directories(stkHome / dir);
        // Straight into the race without menus or the ready-set-go, one kart driven by its
        // own profiling driver for a timed race whose frames it counts itself, dressed
        // the same whatever the date.
        const std::vector<std::string> race = {
            stk->string(),
            "--race-now",
            "--numkarts=1",
            "--kart=tux",
            "--track=lighthouse",
            fmt::format("--profile-time={}", kWindowFrames / kStkFramesPerRaceSecond),
            "--screensize=1280x720",
            "--windowed",
            "--xmas=2",
            "--easter=2"};
        stkArgs.insert(stkArgs.end(), race.begin(), race.end());
    }
    std::vector<std::string> windowArgs = playArgs;
    windowArgs.back() = std::to_string(kWindowFrames);
    for (int round = 0; windowed && round < kWindowRounds; ++round) {
        for (int twoThreads = 0; twoThreads < 2; ++twoThreads) {
            std::vector<std::string> env = {"DISPLAY=" + screen->display(), "SDL_VIDEODRIVER=x11"};
            if (twoThreads) env.push_back("LP_NUM_THREADS=2");
            const Child mine = runChild(windowArgs, env);
            if (mine.ok()) {
                if (const auto fps = matchNumber(mine.output, "fps: ([0-9.]+)"))
                    ourWindow[twoThreads].fps.push_back(*fps);
                if (const auto ms = firstFrameMs(mine)) ourWindow[twoThreads].firstFrameMs.push_back(*ms);
                ourWindow[twoThreads].peakMiB.push_back(mine.peakMiB);
            }
            if (!stk) continue;
            env.insert(env.end(), {"HOME=" + stkHome.string(), "XDG_CONFIG_HOME=" + (stkHome / ".config").string(),
                                   "XDG_DATA_HOME=" + (stkHome / ".local/share").string(),
                                   "XDG_CACHE_HOME=" + (stkHome / ".cache").string(), "IRR_DEVICE_TYPE=x11"});
            const Child theirs = runChild(stkArgs, env, kPeerTimeLimit);
            const auto report = parseStkProfile(theirs.output);
            if (!report) continue;
            stkWindow[twoThreads].fps.push_back(report->fps);
            stkWindow[twoThreads].peakMiB.push_back(theirs.peakMiB);
            // Its first race frame: the moment it reports the race, less the race's
            // length. Its first round also compiles its shaders and fills its texture
            // cache in the fresh home, as on a machine that never ran it: only the
            // later rounds count, as ours were run before.
            const std::size_t at = theirs.output.find("Number of frames");
            if (const auto reported = arrivalOf(theirs, at); stdbuf && round > 0 && reported) {
                const double ms = std::chrono::duration<double, std::milli>(*reported - theirs.started).count();
                stkWindow[twoThreads].firstFrameMs.push_back(ms - report->raceSeconds * 1000);
            }
        }
    }
    screen.reset();
    const auto windowRow = [&](const std::string& figure, int twoThreads, double goal) {
        const auto mine = median(ourWindow[twoThreads].fps), theirs = median(stkWindow[twoThreads].fps);
        return Row{figure,
                   mine,
                   "fps",
                   fmt::format(">= {}x STK", goal),
                   {},
                   peerFigure("STK", stk.has_value() && windowed, theirs, "fps"),
                   windowed ? ratioVerdict(mine, theirs, goal, stk.has_value()) : "(no Xvfb here)"};
    };
    rows.push_back(windowRow("gameplay fps, 1280x720 window (Xvfb)", 0, 2));
    rows.push_back(windowRow("same window, LP_NUM_THREADS=2", 1, 2.5));
    rows.push_back({"launch to first level frame, window (Xvfb)",
                    median(ourWindow[0].firstFrameMs),
                    "ms",
                    "(kept)",
                    {},
                    peerFigure("STK race", stk && windowed && stdbuf, median(stkWindow[0].firstFrameMs), "ms")});
    rows.push_back({"peak memory, 1280x720 window (Xvfb)",
                    median(ourWindow[0].peakMiB),
                    "MiB",
                    "<= 120",
                    {},
                    peerFigure("STK", stk && windowed, median(stkWindow[0].peakMiB), "MiB")});

    // TORCS races one car without a window: a race of one lap and one of many, in turns,
    // so that the difference is its racing alone, game seconds against wall seconds.
    const std::optional<fs::path> torcs = findProgram("torcs");
    std::vector<double> torcsShortWall, torcsLongWall, torcsPeak;
    std::optional<double> torcsShortSim, torcsLongSim, torcsRate;
    if (torcs) {
        const fs::path home = prefs / "torcs-home";
        fs::create_directories(home);
        const fs::path shortRace = prefs / "torcs-1-lap.xml";
        const fs::path longRace = prefs / fmt::format("torcs-{}-laps.xml", kTorcsLaps);
        writeTorcsRace(shortRace, 1);
        writeTorcsRace(longRace, kTorcsLaps);
        for (int round = 0; round < kTorcsRounds; ++round) {
            const Child oneLap =
                runChild({torcs->string(), "-r", shortRace.string()}, {"HOME=" + home.string()}, kPeerTimeLimit);
            if (const auto sim = parseTorcsSimSeconds(oneLap.output); oneLap.ok() && sim) {
                torcsShortSim = sim;
                torcsShortWall.push_back(oneLap.wallSeconds);
            }
            const Child race =
                runChild({torcs->string(), "-r", longRace.string()}, {"HOME=" + home.string()}, kPeerTimeLimit);
            if (const auto sim = parseTorcsSimSeconds(race.output); race.ok() && sim) {
                torcsLongSim = sim;
                torcsLongWall.push_back(race.wallSeconds);
                torcsPeak.push_back(race.peakMiB);
            }
        }
        const auto shortWall = median(torcsShortWall), longWall = median(torcsLongWall);
        if (torcsShortSim && torcsLongSim && shortWall && longWall && *longWall > *shortWall)
            torcsRate = (*torcsLongSim - *torcsShortSim) / (*longWall - *shortWall);
    }
    const auto torcsOneLapMs = median(torcsShortWall);

    const bool headlessOk = headless && headless->ok();
    rows.push_back({"headless process, 1-s script on level 1",
                    headlessOk ? std::optional(headless->wallSeconds * 1000) : std::nullopt,
                    "ms",
                    "<= 30",
                    {},
                    peerFigure("TORCS 1 lap", torcs.has_value(),
                               torcsOneLapMs ? std::optional(*torcsOneLapMs * 1000) : std::nullopt, "ms")});
    rows.push_back({"peak memory, headless",
                    headlessOk ? std::optional(headless->peakMiB) : std::nullopt,
                    "MiB",
                    "<= 24",
                    {},
                    peerFigure("TORCS", torcs.has_value(), median(torcsPeak), "MiB")});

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
        rows.push_back({"full mission vs real time",
                        counter("BM_MissionLevel1_FullGame", "x_real_time"),
                        "x",
                        ">= 2000",
                        {},
                        peerFigure("TORCS", torcs.has_value(), torcsRate, "x")});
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
    out << fmt::format("{:<44} {:>14} {:>20} {:>16}  {}\n", "figure", "measured", "peer", "goal", "");
    for (const Row& row : rows) {
        const std::string verdict = !row.verdict.empty() ? row.verdict : row.met ? (*row.met ? "met" : "MISSED") : "";
        out << fmt::format("{:<44} {:>14} {:>20} {:>16}  {}\n", row.figure, shown(row), row.peer, row.goal, verdict);
    }

    // How the peers ran, so their figures can be read for what they are.
    out << "\npeers (scripts/install-bench-peers installs them):\n";
    if (!stk)
        out << "  SuperTuxKart: not installed\n";
    else if (!windowed)
        out << "  SuperTuxKart: " << stk->string() << ", not run (no Xvfb)\n";
    else
        out << fmt::format(
            "  SuperTuxKart: {}, low preset (its graphics level 2 of 6, anisotropic filtering off), one kart on "
            "lighthouse, --race-now, {} frames of its timed race on the same virtual screen; medians of {} rounds "
            "taken in turns with ours; its first race frame from its later rounds ({})\n",
            stk->string(), kWindowFrames, kWindowRounds,
            stdbuf ? "when it reports the race, less its length" : "no stdbuf: not measured");
    if (!torcs)
        out << "  TORCS: not installed\n";
    else if (torcsLongSim && !torcsLongWall.empty())
        out << fmt::format(
            "  TORCS: {}, one car (berniw) on g-track-1 without a window: {} laps are {:.0f} s of game in "
            "{:.2f} s, 1 lap {:.0f} s of game in {:.2f} s (medians of {}); x real time from the difference\n",
            torcs->string(), kTorcsLaps, *torcsLongSim, *median(torcsLongWall), torcsShortSim.value_or(0),
            torcsOneLapMs.value_or(0), kTorcsRounds);
    else
        out << "  TORCS: " << torcs->string() << ", its race did not report\n";
    return 0;
}

}  // namespace app
