#include "app/cli.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/bench_report.h"
#include "app/car_actions.h"
#include "app/game_actions.h"
#include "app/headless.h"
#include "app/play.h"
#include "app/script_host.h"
#include "builder/gameplay_scene.h"

namespace app {

int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App cli{"Stunt Run: a stunt-course driving game", "stuntrun"};
    cli.set_version_flag("--version", std::string("stuntrun ") + STUNT_VERSION);
    cli.require_subcommand(1);

    HeadlessOptions options;
    bool headless = false;
    auto* run = cli.add_subcommand("run", "Run the game without a window, driven by a script");
    run->add_flag("--headless", headless, "No window, no GPU, no audio device (required for now)");
    run->add_option("--scene", options.scene, "Start in this scene instead of the start-up scene");
    run->add_option("--prefs", options.prefsDir, "Keep the preferences in this folder");
    run->add_option("--script", options.script, "Script of timed actions")->check(CLI::ExistingFile);
    run->add_option("--seconds", options.seconds, "Unscaled seconds to run (default: until the script quits)")
        ->check(CLI::NonNegativeNumber);
    run->add_option("--fps", options.fps, "Fixed frames per second")->check(CLI::PositiveNumber);
    run->add_option("--trace", options.trace, "Write the trace here (default: standard output)");
    run->add_option("--content", options.content, "Content folder with scenes/ (default: the game's own)")
        ->check(CLI::ExistingDirectory);

    std::string courses = std::string(STUNT_CONTENT_DIR) + "/courses/levels.json";
    std::string sceneOut = std::string(STUNT_CONTENT_DIR) + "/scenes/_GamePlay.json";
    auto* build = cli.add_subcommand("build-gameplay", "Write the gameplay scene from the levels' course data");
    build->add_option("--courses", courses, "Course data")->check(CLI::ExistingFile);
    build->add_option("--out", sceneOut, "Scene file to write");

    PlayOptions play;
    auto* playCmd = cli.add_subcommand("play", "Play the game in a window");
    playCmd->add_option("--scene", play.scene, "Start in this scene instead of the start-up scene");
    playCmd->add_option("--prefs", play.prefsDir, "Keep the preferences in this folder");
    playCmd->add_option("--level", play.level, "Play this level (sets \"currentlevel\" before the first scene)")
        ->check(CLI::Range(1, 15));
    auto* shot =
        playCmd->add_option("--screenshot", play.screenshot, "Write a PNG of the frame at --at seconds, then quit");
    playCmd->add_option("--at", play.screenshotAt, "Unscaled seconds into the run for --screenshot")
        ->check(CLI::NonNegativeNumber)
        ->needs(shot);
    playCmd->add_option("--bench-frames", play.benchFrames, "Draw N frames unpaced and print the figures")
        ->check(CLI::PositiveNumber);
    playCmd->add_option("--render-scale", play.renderScale, "Draw the 3D scene at this fraction of the window's size")
        ->check(CLI::Range(0.25, 1.0));
    playCmd->add_option("--width", play.width, "Window width in pixels")->check(CLI::Range(64, 16384));
    playCmd->add_option("--height", play.height, "Window height in pixels")->check(CLI::Range(64, 16384));
    playCmd->add_flag("--fullscreen", play.fullscreen, "Start full screen (F11 or Alt+Enter toggles)");
    playCmd->add_option("--script", play.script, "Script of timed actions, in unscaled seconds of the window's clock")
        ->check(CLI::ExistingFile);
    BenchOptions benchOptions;
    auto* bench = cli.add_subcommand("bench", "Measure frame rate, start-up, memory, mission, load and save");
    bench->add_option("--frames", benchOptions.frames, "Frames drawn for the frame-rate figures")
        ->check(CLI::Range(10, 100000));
    bench->add_option("--bench-binary", benchOptions.benchBinary, "The benchmark program (default: beside stuntrun)");
    int traceCar = 0;
    run->add_option("--trace-car", traceCar, "Trace the Player car every N frames (0: never)")
        ->check(CLI::NonNegativeNumber);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err);
    }
    if (build->parsed()) {
        std::ifstream in(courses);
        std::stringstream text;
        text << in.rdbuf();
        const nlohmann::json data = nlohmann::json::parse(text.str(), nullptr, false);
        if (data.is_discarded()) {
            err << "stuntrun: " << courses << " is not valid JSON\n";
            return 2;
        }
        std::string error;
        const nlohmann::json scene = builder::buildGameplayScene(data, courses, error);
        if (scene.is_null()) {
            err << "stuntrun: " << error << "\n";
            return 2;
        }
        std::ofstream(sceneOut) << scene.dump(1) << "\n";
        out << "wrote " << sceneOut << "\n";
        return 0;
    }
    // A scene named on the command line must exist before anything starts or is stored.
    auto sceneMissing = [&](const std::string& scene, const std::filesystem::path& content) {
        if (scene.empty()) return false;
        const auto file = content / "scenes" / (scene + ".json");
        if (std::filesystem::exists(file)) return false;
        err << "stuntrun: --scene " << scene << ": there is no scene file " << file.string() << "\n";
        return true;
    };
    if (run->parsed()) {
        if (sceneMissing(options.scene,
                         options.content.empty() ? std::filesystem::path(STUNT_CONTENT_DIR) : options.content))
            return 2;
        if (!headless) {
            err << "stuntrun: run needs --headless (the windowed game is `stuntrun play`)\n";
            return 2;
        }
        HeadlessRunner runner;
        addGameActions(runner);
        addCarActions(runner, traceCar);
        return runner.run(options, err);
    }
    if (bench->parsed()) return runBenchReport(benchOptions, out, err);
    if (playCmd->parsed()) {
        if (sceneMissing(play.scene, STUNT_CONTENT_DIR)) return 2;
        ScriptHost host;
        addGameActions(host);
        addCarActions(host, 0);
        return runPlay(play, out, err, &host);
    }
    return 0;
}

}  // namespace app
