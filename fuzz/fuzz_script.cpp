// The script parser on any bytes, with every action a headless run knows: it never
// crashes, and what it accepts is in time order at finite, non-negative times.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/game_actions.h"
#include "app/headless.h"
#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static app::HeadlessRunner* runner = [] {
        auto* r = new app::HeadlessRunner();
        app::addGameActions(*r);
        return r;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::ScriptLine> lines;
    std::string error;
    if (!app::parseScript(text, "fuzz.txt", runner->actions(), lines, error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) std::abort();  // every refusal names the file and line
        return 0;
    }
    double last = 0;
    for (const app::ScriptLine& line : lines) {
        if (!std::isfinite(line.at) || line.at < last || !runner->actions().find(line.action)) std::abort();
        last = line.at;
    }
    return 0;
}
