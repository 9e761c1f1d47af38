/*
 * Builds the stuntrun command line with CLI11, parses it once and runs the one subcommand that was
 * named. Each option is bound to a local variable declared before the parse, which keeps its
 * default unless the option is given; the block for the parsed subcommand then reads those
 * variables. Script actions are registered on one host for the help text alone and again on the
 * host that really runs. What the parse and the scene checks after it refuse ends with a message
 * on the error stream and exit code 2, before a game starts.
 */
#include "app/cli.h"

#include <fmt/format.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/bench_report.h"
#include "app/car_actions.h"
#include "app/clock_actions.h"
#include "app/exit_codes.h"
#include "app/game_actions.h"
#include "app/headless.h"
#include "app/novice_actions.h"
#include "app/play.h"
#include "app/playtest.h"
#include "app/script_host.h"
#include "app/verify_levels.h"
#include "app/verify_run.h"
#include "builder/gameplay_scene.h"
#include "builder/level_screens.h"
#include "builder/scene_json.h"
#include "builder/store_scene.h"
#include "platform/core/file_read.h"
#include "platform/core/text.h"

namespace app {

namespace {

// A number option checked with a message in the option's own words, not the range of a
// double.
CLI::Validator numberFrom(double low, double high, const std::string& unit) {
    // CLI11 takes an empty string as accepted and other text as the error to show; the second
    // argument is the description used in help. The bounds are captured by value because the
    // validator outlives this call.
    return CLI::Validator(
        [=](std::string& text) {
            double v;
            // The parse must succeed before v is read. A NaN fails both comparisons and is
            // refused, and both bounds are accepted.
            if (parseNumber(text, v) && v >= low && v <= high) return std::string();
            return fmt::format("expected a number of {} from {} to {}, not \"{}\"", unit, low, high, text);
        },
        fmt::format("{} from {} to {}", unit, low, high));
}

// Both ends are allowed: wholeFrom(1, 15, "levels") takes 1 and 15 and answers 16 with: expected a
// whole number of levels from 1 to 15, not "16".
CLI::Validator wholeFrom(int low, int high, const std::string& unit) {
    return CLI::Validator(
        [=](std::string& text) {
            int v;
            if (parseInt(text, v) && v >= low && v <= high) return std::string();
            return fmt::format("expected a whole number of {} from {} to {}, not \"{}\"", unit, low, high, text);
        },
        fmt::format("{} from {} to {}", unit, low, high));
}

// The actions a script may use, for --help.
std::string actionHelp(const ScriptActions& actions) {
    std::string out = "Script actions (one a line: at SECONDS ACTION ARGS...):\n";
    for (const auto& [name, action] : actions.all()) out += "  " + action.usage + "\n";
    return out;
}

// The longest run a command line may ask for: a week of game time.
constexpr double kLongestRun = 7 * 24 * 3600;

}  // namespace

namespace {

// A generated scene goes to its file whole, or the command says it could not.
int writeGeneratedScene(const std::string& file, const std::string& text, std::ostream& out, std::ostream& err) {
    // Opening the file empties an existing one at once. A failed open leaves the stream in its
    // failed state and the write does nothing, so the one test after it covers both steps.
    std::ofstream outFile(file);
    outFile << text;
    if (!outFile) {
        err << "stuntrun: cannot write " << file << "\n";
        return kExitUsage;
    }
    out << "wrote " << file << "\n";
    return kExitOk;
}

}  // namespace

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // Log lines go to standard error: standard output carries the trace, pure JSON lines.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("stuntrun", std::make_shared<spdlog::sinks::stderr_color_sink_mt>()));

    CLI::App cli{"Stunt Run: a stunt-course driving game", "stuntrun"};
    cli.set_version_flag("--version", std::string("stuntrun ") + STUNT_VERSION);
    // Exactly one subcommand must be given, so stuntrun with no words after it is a parse error.
    cli.require_subcommand(1);
    cli.footer(kExitCodeHelp);

    // The actions every script may use, listed in --help.
    ScriptHost all;
    // This host only supplies the usage lines for the help and never runs a script. The same four
    // calls are repeated for run and for play below, and a new set of actions has to go in all
    // three places to be both listed and usable.
    addGameActions(all);
    addNoviceActions(all);
    addCarActions(all, 0);
    addClockActions(all);
    int traceCar = 0;

    HeadlessOptions options;
    bool headless = false;
    auto* run = cli.add_subcommand("run", "Run the game without a window, driven by a script");
    run->add_flag("--headless", headless, "No window, no GPU, no audio device (required for now)");
    // The option object is kept so that, after the parse, a scene that was given can be told from
    // the default.
    auto* runScene =
        run->add_option("--scene", options.scene, "Start in this scene instead of the start-up scene (_Startup)");
    run->add_option("--prefs", options.prefsDir,
                    "Keep the preferences in this folder (default: a fresh temporary store, removed at the end)");
    run->add_option("--script", options.script, "Script of timed actions")->check(CLI::ExistingFile);
    run->add_option("--seconds", options.seconds, "Unscaled seconds to run (default: until the script quits)")
        ->check(numberFrom(0, kLongestRun, "seconds"));
    // capture_default_str copies the variable's value at this moment into the help, so the default
    // must be set before it.
    run->add_option("--fps", options.fps, "Fixed frames per second")
        ->check(numberFrom(kLowestFps, kHighestFps, "frames per second"))
        ->capture_default_str();
    run->add_option("--trace", options.trace, "Write the trace here (default: standard output)");
    run->add_option("--content", options.content, "Content folder with scenes/ (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    run->add_option("--trace-car", traceCar, "Trace the Player car every N frames (0: never)")
        ->check(wholeFrom(0, 1000000, "frames"))
        ->capture_default_str();
    run->footer(actionHelp(all.actions()) + "\n" + kExitCodeHelp);

    // These defaults are not put through the ExistingFile check, which CLI11 applies only to
    // values given on the command line; a missing default file is found when it is read.
    std::string courses = std::string(STUNT_CONTENT_DIR) + "/courses/levels.json";
    std::string sceneOut = std::string(STUNT_CONTENT_DIR) + "/scenes/_GamePlay.json";
    auto* build = cli.add_subcommand("build-gameplay", "Write the gameplay scene from the levels' course data");
    build->add_option("--courses", courses, "Course data")->check(CLI::ExistingFile)->capture_default_str();
    build->add_option("--out", sceneOut, "Scene file to write")->capture_default_str();

    VerifyOptions verify;
    auto* verifyCmd =
        cli.add_subcommand("verify-levels", "The autopilot drives every level with a chosen car; a table of results");
    verifyCmd->add_option("--car", verify.car, "Car of the garage, 0 to 7")->check(CLI::Range(0, 7));
    verifyCmd->add_option("--level", verify.levels, "Only these levels (default: all)")->check(CLI::PositiveNumber);
    std::string runFile;
    auto* verifyRunCmd = cli.add_subcommand(
        "verify-run", "Drive a recorded run again from its inputs, headless, and check it ends as its file says");
    verifyRunCmd->add_option("FILE", runFile, "A run file (ghosts/levelN.run in the preference folder)")->required();
    verifyRunCmd->footer(kExitCodeHelp);
    PlaytestOptions playtestOptions;
    auto* playtestCmd = cli.add_subcommand(
        "playtest", "A new player drives each level a number of times; a table of how often it finishes");
    playtestCmd->add_option("--car", playtestOptions.car, "Car of the garage")
        ->check(wholeFrom(0, platform::CarCatalog::kGarageSize - 1, "cars"))
        ->capture_default_str();
    playtestCmd->add_option("--runs", playtestOptions.runs, "Runs a level, each with its own seed")
        ->check(wholeFrom(1, 1000, "runs"))
        ->capture_default_str();
    playtestCmd->add_option("--level", playtestOptions.levels, "Only these levels (default: all)")
        ->check(wholeFrom(1, 1000, "levels"));
    std::string carsFile = std::string(STUNT_CONTENT_DIR) + "/cars.json";
    std::string storeOut = std::string(STUNT_CONTENT_DIR) + "/scenes/_Store.json";
    auto* buildStore = cli.add_subcommand("build-store", "Write the garage scene from the cars' data");
    buildStore->add_option("--cars", carsFile, "Car data")->check(CLI::ExistingFile);
    buildStore->add_option("--out", storeOut, "Scene file to write");
    std::string screensDir = std::string(STUNT_CONTENT_DIR) + "/scenes";
    auto* buildScreens =
        cli.add_subcommand("build-level-screens", "Write the level ring and the paged selector scenes");
    buildScreens->add_option("--out-dir", screensDir, "Folder to write _LevelScreen.json and _LevelPages.json into")
        ->check(CLI::ExistingDirectory);

    PlayOptions play;
    auto* playCmd = cli.add_subcommand("play", "Play the game in a window");
    auto* playScene =
        playCmd->add_option("--scene", play.scene, "Start in this scene instead of the start-up scene (_Startup)");
    playCmd->add_option("--prefs", play.prefsDir, "Keep the preferences in this folder (default: the player's own)");
    playCmd->add_option("--level", play.level, "Play this level (sets \"currentlevel\" before the first scene)")
        ->check(wholeFrom(1, 15, "levels"));
    auto* shot =
        playCmd->add_option("--screenshot", play.screenshot, "Write a PNG of the frame at --at seconds, then quit");
    // needs(shot) makes --at without --screenshot a parse error instead of an option with no
    // effect.
    playCmd->add_option("--at", play.screenshotAt, "Unscaled seconds into the run for --screenshot")
        ->check(numberFrom(0, kLongestRun, "seconds"))
        ->needs(shot)
        ->capture_default_str();
    playCmd->add_option("--bench-frames", play.benchFrames, "Draw N frames unpaced and print the figures")
        ->check(wholeFrom(1, 1000000, "frames"));
    playCmd->add_option("--render-scale", play.renderScale, "Draw the 3D scene at this fraction of the window's size")
        ->check(numberFrom(0.25, 1.0, "the window's size"));
    // A list is checked rather than a range because the values have gaps: 3 is refused though 2
    // and 4 are accepted.
    playCmd
        ->add_option("--antialias", play.antialias,
                     "Samples per pixel on the 3D scene's edges (1: off; 0: an edge filter on a software renderer, "
                     "4 samples on a graphics card)")
        ->check(CLI::IsMember({0, 1, 2, 4, 8}))
        ->capture_default_str();
    playCmd->add_option("--width", play.width, "Window width in pixels")
        ->check(wholeFrom(64, 16384, "pixels"))
        ->capture_default_str();
    playCmd->add_option("--height", play.height, "Window height in pixels")
        ->check(wholeFrom(64, 16384, "pixels"))
        ->capture_default_str();
    playCmd->add_flag("--fullscreen", play.fullscreen, "Start full screen (F11 or Alt+Enter toggles)");
    playCmd->add_option("--replay", play.replay, "Watch a recorded run (a .run file), in a store of its own in memory");
    playCmd->add_option("--trace", play.trace, "Write the run's trace to this file, one JSON event a line");
    playCmd->add_option("--script", play.script, "Script of timed actions, in unscaled seconds of the window's clock")
        ->check(CLI::ExistingFile);
    playCmd->footer(actionHelp(all.actions()) + "\n" + kExitCodeHelp);
    BenchOptions benchOptions;
    auto* bench = cli.add_subcommand("bench", "Measure frame rate, start-up, memory, mission, load and save");
    bench->add_option("--frames", benchOptions.frames, "Frames drawn for the frame-rate figures")
        ->check(wholeFrom(10, 100000, "frames"));
    bench->add_option("--bench-binary", benchOptions.benchBinary, "The benchmark program (default: beside stuntrun)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; every other parse error is a bad command line.
        const int code = cli.exit(e, out, err);
        // CLI11 has its own numbers for the kinds of parse error; they all become kExitUsage so
        // that they cannot collide with the codes in the exit table.
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (build->parsed()) {
        std::string text, error;
        // From here an empty error means all is well so far, and the steps below test it. A reason
        // left by the reader is added in brackets; without one the message ends at "cannot be
        // read".
        if (platform::readFileGuarded(courses, platform::FileLimits::kContent, text, error) != platform::FileRead::Read)
            error = fmt::format("{}: cannot be read{}", courses, error.empty() ? "" : " (" + error + ")");
        // Parsed only when the read succeeded, so that a read error is not overwritten by one from
        // the parser.
        const nlohmann::json data = error.empty() ? platform::parseJsonText(text, courses, error) : nlohmann::json();
        if (!error.empty()) {
            err << "stuntrun: " << error << "\n";
            return kExitUsage;
        }
        const nlohmann::json scene = builder::buildGameplayScene(data, courses, error);
        // The builder signals failure with a null scene and leaves its reason in error, so the
        // null is tested here, before the output file is opened and its old contents are lost.
        if (scene.is_null()) {
            err << "stuntrun: " << error << "\n";
            return 2;
        }
        return writeGeneratedScene(sceneOut, builder::sceneText(scene), out, err);
    }
    if (buildStore->parsed()) {
        // The panels show the cars' real figures, so broken car data stops the build
        // rather than writing the built-in figures into the scene.
        std::vector<std::string> problems;
        const platform::CarCatalog catalog = platform::CarCatalog::load(carsFile, problems);
        // Each problem gets a line of its own, so one run shows them all; nothing is written if
        // there is even one.
        if (!problems.empty()) {
            for (const std::string& p : problems) err << "stuntrun: " << p << "\n";
            return 2;
        }
        return writeGeneratedScene(storeOut, builder::buildStoreScene(catalog).dump(1) + "\n", out, err);
    }
    if (buildScreens->parsed()) {
        // Both scenes are built before the first is written, since the whole list is made before
        // the loop starts. A failed write ends the loop: if the first file fails the second is not
        // tried, and if the second fails the first stays written.
        for (const auto& [name, scene] : {std::pair{"_LevelScreen", builder::buildLevelScreen()},
                                          std::pair{"_LevelPages", builder::buildLevelPages()}}) {
            const int code = writeGeneratedScene(screensDir + "/" + name + ".json", scene.dump(1) + "\n", out, err);
            if (code != kExitOk) return code;
        }
        return 0;
    }
    // A scene named on the command line must exist before anything starts or is stored.
    auto sceneMissing = [&](const std::string& scene, const CLI::Option* given, const std::filesystem::path& content) {
        // Without --scene the default start-up scene is used and not checked here.
        if (given->count() == 0) return false;
        const std::string problem = checkSceneName(content, scene);
        if (problem.empty()) return false;
        err << "stuntrun: --scene " << platform::printableText(scene) << ": " << problem << "\n";
        return true;
    };
    if (run->parsed()) {
        // The name is looked up in the --content folder if one was given, else in the compiled-in
        // one. This test comes before the one for --headless, so with both wrong the scene is what
        // gets reported.
        if (sceneMissing(options.scene, runScene,
                         options.content.empty() ? std::filesystem::path(STUNT_CONTENT_DIR) : options.content))
            return kExitUsage;
        if (!headless) {
            err << "stuntrun: run needs --headless (the windowed game is `stuntrun play`)\n";
            return kExitUsage;
        }
        // A fresh runner, since the host used for the help has the car trace turned off; this one
        // gets the --trace-car interval. The actions must be on it before run starts the script.
        HeadlessRunner runner;
        addGameActions(runner);
        addNoviceActions(runner);
        addCarActions(runner, traceCar);
        addClockActions(runner);
        return runner.run(options, err);
    }
    if (verifyCmd->parsed()) return verifyLevels(verify, out, err);
    if (verifyRunCmd->parsed()) return verifyRun(runFile, out, err);
    if (playtestCmd->parsed()) return playtest(playtestOptions, out, err);
    if (bench->parsed()) return runBenchReport(benchOptions, out, err);
    if (playCmd->parsed()) {
        if (sceneMissing(play.scene, playScene, STUNT_CONTENT_DIR)) return kExitUsage;
        // The host is passed by address, and as a local here it lives until runPlay returns.
        ScriptHost host;
        addGameActions(host);
        addNoviceActions(host);
        addCarActions(host, 0);  // the window writes no trace
        addClockActions(host);
        return runPlay(play, out, err, &host);
    }
    // Not reached after a successful parse: one subcommand is required and each has returned
    // above.
    return 0;
}

}  // namespace app
