#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <ostream>

#include "app/car_actions.h"
#include "app/headless.h"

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
    int traceCar = 0;
    run->add_option("--trace-car", traceCar, "Trace the Player car every N frames (0: never)")
        ->check(CLI::NonNegativeNumber);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err);
    }
    if (run->parsed()) {
        if (!headless) {
            err << "stuntrun: run needs --headless (the windowed game is `stuntrun play`)\n";
            return 2;
        }
        HeadlessRunner runner;
        addCarActions(runner, traceCar);
        return runner.run(options, err);
    }
    return 0;
}

}  // namespace app
