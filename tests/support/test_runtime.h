#pragma once
// A headless game for tests: in-memory store, the real engine and scene files, and a
// scene built from JSON text.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/runtime.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"

namespace test {

class TestRuntime {
public:
    TestRuntime();
    platform::Engine& engine() { return runtime_->engine(); }
    platform::PrefsStore& prefs() { return runtime_->prefs(); }
    app::Runtime& runtime() { return *runtime_; }

    // Builds `json` as the active scene at once; fails the test on a broken document.
    void loadScene(const std::string& json, const std::string& name = "test");
    // Runs frames of 1/60 s.
    void frames(int n, double dt = 1.0 / 60);
    // Runs frames until `seconds` of unscaled time have passed.
    void seconds(double s, double dt = 1.0 / 60) { frames(static_cast<int>(std::lround(s / dt)), dt); }

    platform::SceneObject& object(const std::string& path);
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }

private:
    std::unique_ptr<app::Runtime> runtime_;
};

}  // namespace test
