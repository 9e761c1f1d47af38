#pragma once
// The stuntrun command's exit codes; `--help` and the README list them.
namespace app {

enum ExitCode : int {
    kExitOk = 0,
    kExitScreenshot = 1,    // play --screenshot could not write its picture
    kExitUsage = 2,         // a bad option, script, scene name or run file: nothing ran, nothing was stored
    kExitNoWindow = 3,      // play: no window or no OpenGL context
    kExitStartScene = 4,    // the first scene could not be loaded
    kExitStore = 5,         // the preferences could not be saved
    kExitTrace = 6,         // the trace could not be written
    kExitScriptErrors = 7,  // script lines could not be done (the trace's `error` events)
    kExitRunMismatch = 8,   // verify-run: the re-driven run did not end as its file says
};

// The table above as --help shows it.
inline constexpr const char* kExitCodeHelp =
    "Exit codes: 0 done; 1 the --screenshot picture could not be written; 2 a bad option, script,\n"
    "scene name or run file (nothing ran, nothing stored); 3 no window or OpenGL context; 4 the first\n"
    "scene could not be loaded; 5 the preferences could not be saved; 6 the trace could not be\n"
    "written; 7 script lines could not be done (see the trace's error events); 8 verify-run: the\n"
    "re-driven run did not end as its file says.";

}  // namespace app
