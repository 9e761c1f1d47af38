#pragma once
// The garage scene as the game ships it, in a headless run with an in-memory store, and
// the trace events a garage test looks at.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "garage/Store.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"
#include "tests/support/test_runtime.h"

namespace test {

inline std::string readContent(const std::string& relative) {
    std::ifstream in(std::string(STUNT_CONTENT_DIR) + "/" + relative);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoreTest : public ::testing::Test {
protected:
    // Before the runtime: the engine still traces while it is taken down.
    std::vector<nlohmann::json> events;
    TestRuntime rt;

    StoreTest() {
        rt.engine().trace().setSink([this](const nlohmann::json& e) { events.push_back(e); });
    }
    // Opens the garage and lets the opening steps run.
    Store& open(double seconds = 0.2) {
        rt.loadScene(readContent("scenes/_Store.json"), "_Store");
        rt.seconds(seconds);
        return rt.component<Store>("Garage");
    }
    platform::PrefsStore& prefs() { return rt.prefs(); }
    std::vector<std::string> prefWrites() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e["event"] == "prefs") out.push_back(e["key"].get<std::string>() + "=" + e["value"].dump());
        return out;
    }
    bool active(const std::string& path) { return rt.object(path).activeInHierarchy(); }
    // Names of the scenes asked for since the test began, whether they exist or not.
    std::vector<std::string> scenesAskedFor() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            const std::string what = e.value("message", "");
            if (e["event"] == "scene" && e["name"] != "_Store") out.push_back(e["name"]);
            for (const char* s : {"_LevelScreen", "_Menu"})
                if (e["event"] == "log" && what.find(s) != std::string::npos) out.push_back(s);
        }
        return out;
    }
};

}  // namespace test
