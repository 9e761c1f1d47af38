#pragma once
// A component that records the moments it receives, the model for engine tests.
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace test {

// Shared by every probe of one test, so the order across components shows.
using Journal = std::vector<std::string>;

class Probe : public platform::Component {
    STUNT_COMPONENT(Probe)
public:
    static void describe(platform::ClassBuilder<Probe>& c);

    std::string label = "probe";
    Journal* journal = nullptr;
    int pings = 0;
    std::vector<double> pingTimes;

    void record(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void ping();
    void note(const std::string& text) { record("note:" + text); }

    void onCreated() override { record("created"); }
    void onEnabled() override { record("enabled"); }
    void onDisabled() override { record("disabled"); }
    void onFirstFrame() override { record("first"); }
    void onFrame() override { record("frame"); }
    void onAfterFrame() override { record("after"); }
    void onDestroyed() override { record("destroyed"); }
    void onQuit() override { record("quit"); }
    void onSuspend() override { record("suspend"); }
};

// Runs before the probes of order 0.
class EarlyProbe : public Probe {
    STUNT_COMPONENT(EarlyProbe)
public:
    static void describe(platform::ClassBuilder<EarlyProbe>& c) { c.order(-10); }
};

}  // namespace test
