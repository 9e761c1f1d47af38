// Keys press the buttons a player sees: Return and Space the default button in front,
// other keys the buttons that name them, each as a finger at the button's middle would,
// so a modal panel, a cover or a button that is not interactable stops a key as it
// stops a finger. A held key is a finger held on its button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_model.h"
#include "platform/ui/controls.h"
#include "tests/support/probe.h"
#include "tests/support/test_runtime.h"

namespace {

// Each button notes its own name on the probe when it clicks.
std::string button(const std::string& name, const std::string& pos, const std::string& keyButton,
                   const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "position": )" + pos + extra + R"(, "components": [
        {"type": "RectTransform", "size": [200, 80]}, {"type": "FillImage"},
        {"type": "UiButton", "onClick": [{"target": "Log", "component": "Probe", "handler": "note", "arg": ")" +
           name + R"("}]}, )" + keyButton + "]}";
}

const std::string kScene =
    R"({"objects": [{"name": "Log", "components": [{"type": "Probe"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
    button("Start", "[-300, 0, 0]", R"({"type": "KeyButton", "default": true})") + ", " +
    button("Arrow", "[300, 0, 0]", R"({"type": "KeyButton", "keys": ["right"]})") + ", " +
    button("Later", "[-300, 200, 0]", R"({"type": "KeyButton", "default": true})", R"(, "active": false)") +
    R"(, {"name": "Cover", "active": false, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}, {"type": "FillImage"}]},
      {"name": "Dialog", "active": false, "components": [{"type": "RectTransform", "size": [300, 200]},
        {"type": "FillImage"}, {"type": "ModalPanel"}], "children": [)" +
    button("Ok", "[0, 0, 0]", R"({"type": "KeyButton", "default": true})") + R"(]},
      {"name": "Boost", "position": [300, -200, 0], "components": [{"type": "RectTransform", "size": [100, 100]},
        {"type": "FillImage"}, {"type": "KeyButton", "keys": ["boost"], "hold": true},
        {"type": "PointerBinding",
         "down": [{"target": "Log", "component": "Probe", "handler": "note", "arg": "down"}],
         "up": [{"target": "Log", "component": "Probe", "handler": "note", "arg": "up"}]}]}]}]})";

class KeyButtons : public ::testing::Test {
protected:
    // The probe writes to the journal until the runtime has gone, so it outlives it.
    test::Journal journal;
    test::TestRuntime rt;

    void SetUp() override {
        rt.loadScene(kScene);
        rt.component<test::Probe>("Log").journal = &journal;
        rt.frames(1);
    }
    void key(const std::string& name, bool down) {
        rt.engine().services().get<platform::InputModel>().queueKey(name, down);
        rt.frames(1);
    }
    // What the buttons noted, in order (the probe's own moments left out).
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (const std::string& line : journal)
            if (auto at = line.find("note:"); at != std::string::npos) out.push_back(line.substr(at + 5));
        return out;
    }
};

TEST_F(KeyButtons, AKeyPressesTheTopmostButtonThatNamesItAndThatAFingerCouldReach) {
    struct Case {
        const char* what;
        const char* key;
        std::function<void(test::TestRuntime&)> setUp;
        std::vector<std::string> clicked;
    };
    auto show = [](const char* path) { return [path](test::TestRuntime& rt) { rt.object(path).setActive(true); }; };
    const Case cases[] = {
        {"Return presses the default button", "return", {}, {"Start"}},
        {"so does Space", "space", {}, {"Start"}},
        {"another key the button that names it", "right", {}, {"Arrow"}},
        {"a key no button names presses nothing", "left", {}, {}},
        {"the default drawn on top wins", "return", show("Canvas/Later"), {"Later"}},
        {"a modal panel's default, not the one it hides", "return", show("Canvas/Dialog"), {"Ok"}},
        {"nothing the modal panel hides", "right", show("Canvas/Dialog"), {}},
        {"nothing under a cover", "return", show("Canvas/Cover"), {}},
        {"nothing that is not interactable",
         "return",
         [](test::TestRuntime& rt) { rt.component<platform::UiButton>("Canvas/Start").interactable = false; },
         {}},
        {"Space stays free while no default button shows",
         "space",
         [](test::TestRuntime& rt) { rt.object("Canvas/Start").setActive(false); },
         {}},
    };
    for (const Case& c : cases) {
        SetUp();
        journal.clear();
        if (c.setUp) c.setUp(rt);
        rt.frames(1);
        key(c.key, true);
        // A whole tap: the finger lifts, and the button clicks, on the next frame.
        EXPECT_TRUE(notes().empty()) << c.what;
        rt.frames(1);
        key(c.key, false);
        EXPECT_EQ(notes(), c.clicked) << c.what;
    }
}

TEST_F(KeyButtons, AHeldKeyIsAFingerHeldOnItsButton) {
    key("boost", true);
    EXPECT_EQ(notes(), (std::vector<std::string>{"down"}));
    rt.frames(30);
    EXPECT_EQ(notes().size(), 1u) << "held";
    key("boost", false);
    EXPECT_EQ(notes(), (std::vector<std::string>{"down", "up"}));
    // Pressed and let go within one frame: down, then up.
    rt.engine().services().get<platform::InputModel>().queueKey("boost", true);
    rt.engine().services().get<platform::InputModel>().queueKey("boost", false);
    rt.frames(1);
    EXPECT_EQ(notes(), (std::vector<std::string>{"down", "up", "down", "up"}));
}

}  // namespace
