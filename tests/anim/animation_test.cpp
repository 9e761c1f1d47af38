// Keyframe clips, the animation player's wrap modes and layers, and animators that
// pick their clip from boolean parameters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "platform/anim/animation_player.h"
#include "platform/anim/animator.h"
#include "platform/ui/graphics.h"

using namespace platform;
using nlohmann::json;

namespace {

// Each test has its own runtime and engine, builds a scene from JSON and moves time by hand with
// `step`, so every pose checked follows from a known number of steps.
class AnimationScene : public ::testing::Test {
protected:
    app::Runtime runtime{app::RuntimeOptions{}};
    Engine& engine = runtime.engine();

    // Returns the builder's message, which the tests expect to be empty for a good scene. When no
    // scene comes back the active one is left in place and the message tells why.
    std::string load(const json& objects) {
        std::string error;
        auto scene = runtime.sceneFiles().buildScene(engine, {{"scene", "anim"}, {"objects", objects}}, "anim.json",
                                                     "anim", error);
        if (scene) engine.replaceActiveScene(std::move(scene), false);
        return error;
    }
    void step(double seconds) { engine.tick(seconds); }
    // The path must name an object of the active scene, because the pointer found is dereferenced
    // as it is.
    SceneObject& at(std::string_view path) { return *engine.findPath(path); }
};

// A hazard: an arm swinging on a child pivot from 0 to 90 degrees of roll over a second,
// and a trunk sliding on a second layer.
const json kHazard = json::parse(R"([{
  "name": "Hazard",
  "components": [{"type": "AnimationPlayer", "clips": [
    {"name": "arm", "tracks": [{"path": "Pivot", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]}]},
    {"name": "arm_fast", "length": 0.5, "tracks": [{"path": "Pivot", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 90]]]}]},
    {"name": "trunk", "layer": 1, "length": 2, "tracks": [{"path": "Trunk", "property": "position", "keys": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}]}
  ]}],
  "children": [{"name": "Pivot"}, {"name": "Trunk"}]
}])");

float roll(SceneObject& o) { return o.transform().localEulerAngles().z; }

}  // namespace

TEST(AnimationClipTest, TrackInterpolatesLinearlyAndHoldsItsEnds) {
    AnimationTrack track;
    // The gaps between the keys differ, so the blend is measured within its own gap: time 2 is
    // halfway from 1 to 3 and gives 10 + 0.5 * 20 = 20. Times outside the keys, -1 and 5, take the
    // nearest key's value.
    track.keys = {{0, Vec4(0)}, {1, Vec4(10, 0, 0, 0)}, {3, Vec4(30, 0, 0, 0)}};
    const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {2, 20}, {3, 30}, {5, 30}};
    for (auto [time, expected] : cases) EXPECT_FLOAT_EQ(track.sample(time).x, expected) << "at " << time;
}

TEST(AnimationClipTest, WrapModesAtAndPastTheEnd) {
    struct Case {
        WrapMode mode;
        float elapsed, expected;
        bool finished;
    };
    // For a clip of 2 s, Loop takes the remainder, so 2.5 becomes 0.5 and an exact multiple such
    // as 4.0 lands on the start. Once and Clamp both stop at 2.0, but only Once reports that the
    // clip is finished.
    const Case cases[] = {{WrapMode::Loop, 2.5f, 0.5f, false},  {WrapMode::Loop, 4.0f, 0.0f, false},
                          {WrapMode::Once, 1.5f, 1.5f, false},  {WrapMode::Once, 2.5f, 2.0f, true},
                          {WrapMode::Clamp, 2.5f, 2.0f, false}, {WrapMode::Clamp, 1.0f, 1.0f, false}};
    for (const Case& c : cases) {
        // Starting from true makes the call prove that it writes false itself for a clip still
        // running.
        bool finished = true;
        EXPECT_FLOAT_EQ(wrapClipTime(c.elapsed, 2.0f, c.mode, finished), c.expected) << wrapModeName(c.mode);
        EXPECT_EQ(finished, c.finished) << wrapModeName(c.mode) << " at " << c.elapsed;
    }
}

TEST_F(AnimationScene, LoopingClipStartsAtItsFirstPoseAndWrapsOnScaledTime) {
    ASSERT_EQ(load(kHazard), "");
    auto* player = at("Hazard").getComponent<AnimationPlayer>();
    player->setWrapMode(WrapMode::Loop);
    ASSERT_TRUE(player->play("arm"));
    // The first step after `play` shows the clip at time 0 and does not advance it, so n steps of
    // 0.25 s amount to (n - 1) * 0.25 s of play. The poses expected in the tests below rest on
    // this count.
    step(0.25);
    EXPECT_NEAR(roll(at("Hazard/Pivot")), 0, 1e-3);
    step(0.25);
    EXPECT_NEAR(roll(at("Hazard/Pivot")), 22.5, 1e-3);
    step(0.25);
    step(0.25);
    step(0.25);  // 1.0 s played: the swing starts again
    EXPECT_NEAR(roll(at("Hazard/Pivot")), 0, 1e-3);
    EXPECT_TRUE(player->isPlaying("arm"));

    // One more running step would bring the arm to 22.5 degrees, so a roll still at 0 shows that
    // the player follows the scaled clock.
    engine.clock().setTimeScale(0);
    step(0.25);
    EXPECT_NEAR(roll(at("Hazard/Pivot")), 0, 1e-3) << "a frozen game holds the swing";
}

TEST_F(AnimationScene, ClipPlayedOnceEndsOnItsLastPose) {
    ASSERT_EQ(load(kHazard), "");
    auto* player = at("Hazard").getComponent<AnimationPlayer>();
    ASSERT_EQ(player->getWrapMode(), WrapMode::Once);
    player->play("arm_fast");
    // Four steps cover 0.75 s of play, which is past the clip's 0.5 s. The pose of the last key
    // stays on the pivot although the clip no longer counts as playing.
    for (int i = 0; i < 4; ++i) step(0.25);
    EXPECT_NEAR(roll(at("Hazard/Pivot")), 90, 1e-3);
    EXPECT_FALSE(player->isPlaying("arm_fast"));
}

TEST_F(AnimationScene, ClipStartedOnALayerStopsOnlyTheClipOnThatLayer) {
    ASSERT_EQ(load(kHazard), "");
    auto* player = at("Hazard").getComponent<AnimationPlayer>();
    player->setWrapMode(WrapMode::Loop);
    player->play("arm");
    player->play("trunk");
    EXPECT_TRUE(player->isPlaying("arm"));
    EXPECT_TRUE(player->isPlaying("trunk"));
    // Three steps are 0.5 s of play, a quarter of the trunk's 2 s, so it has slid a quarter of 4
    // units.
    for (int i = 0; i < 3; ++i) step(0.25);
    EXPECT_NEAR(at("Hazard/Trunk").transform().localPosition().x, 1.0, 1e-4) << "layers play together";

    // Neither arm clip names a layer, so they share one and the new clip replaces the old, while
    // the trunk on layer 1 runs on. The change shows at once, with no step between.
    player->play("arm_fast");
    EXPECT_FALSE(player->isPlaying("arm"));
    EXPECT_TRUE(player->isPlaying("arm_fast"));
    EXPECT_TRUE(player->isPlaying("trunk"));
    EXPECT_FLOAT_EQ(player->clipTime("arm_fast"), 0);

    // A name that matches no clip is refused with false.
    EXPECT_FALSE(player->play("nothing"));
    // Without a name, `stop` ends the clips of both layers.
    player->stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimationScene, ColourTracksSetTheUiPictureOnTheTarget) {
    ASSERT_EQ(load(json::parse(R"([{"name": "Panel",
      "components": [{"type": "FillImage", "color": [1, 0.5, 0, 0]},
        {"type": "AnimationPlayer", "playOnStart": "fade", "clips": [
          {"name": "fade", "tracks": [{"property": "alpha", "keys": [[0, 0], [1, 1]]},
                                      {"path": "Label", "property": "color", "keys": [[0, [0, 0, 0, 0]], [1, [1, 1, 1, 1]]]}]}]}],
      "children": [{"name": "Label", "components": [{"type": "TextLabel", "color": [1, 1, 1, 0]}]}]}])")),
              "");
    // The clip starts by itself through "playOnStart", and three steps bring it to 0.5 s, halfway
    // between its keys. The alpha track has no path and so acts on the player's own object, while
    // the other track reaches the child "Label" and replaces its whole colour, not just the alpha.
    for (int i = 0; i < 3; ++i) step(0.25);
    const Color panel = at("Panel").getComponent<FillImage>()->color;
    EXPECT_FLOAT_EQ(panel.a, 0.5f);
    EXPECT_FLOAT_EQ(panel.g, 0.5f) << "an alpha track leaves the colour alone";
    EXPECT_EQ(at("Panel/Label").getComponent<TextLabel>()->color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(AnimationScene, BrokenClipsAreReportedWithTheirPlace) {
    struct Case {
        const char* clip;
        const char* message;
    };
    // Each clip breaks one rule: an unknown property, a number where a position needs three, keys
    // that run back in time, an unknown wrap mode, and a missing name.
    const Case cases[] = {
        {R"({"name": "a", "tracks": [{"property": "size", "keys": [[0, 1]]}]})", "track 0: \"property\" of position"},
        {R"({"name": "a", "tracks": [{"property": "position", "keys": [[0, 1]]}]})",
         "key 0 with a position value of [x, y, z]"},
        {R"({"name": "a", "tracks": [{"property": "alpha", "keys": [[1, 1], [0, 0]]}]})", "key 1 at a time not before"},
        {R"({"name": "a", "wrapMode": "bounce", "tracks": []})", "\"wrapMode\" of loop, once or clamp"},
        {R"({"tracks": []})", "a clip with a non-empty \"name\""},
    };
    for (const Case& c : cases) {
        // The depth of the braces matters: the JSON library turns a list made only of pairs that
        // start with a string into an object, and other lists into arrays. The outermost pair here
        // therefore gives an array holding one object.
        json objects = {
            {{"name", "A"}, {"components", {{{"type", "AnimationPlayer"}, {"clips", {json::parse(c.clip)}}}}}}};
        const std::string error = load(objects);
        // The prefix leads from the file to the clip at fault, and the case's own message then
        // names the track, key or field inside it.
        EXPECT_NE(error.find("anim.json: objects[0].components[0].clips[0]: expected"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

namespace {
// A page that turns forward or backward by the animator's two parameters and rests
// when both are set.
const json kPage = json::parse(R"([{"name": "Page", "components": [{"type": "Animator",
  "parameters": {"forward": false, "reverse": false},
  "clips": [
    {"name": "turn_forward", "tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [10, 0, 0]]]}]},
    {"name": "turn_back", "tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [-10, 0, 0]]]}]},
    {"name": "rest", "tracks": [{"property": "scale", "keys": [[0, [1, 1, 1]]]}]}],
  "states": [
    {"name": "forward", "clip": "turn_forward", "when": {"forward": true, "reverse": false}},
    {"name": "back", "clip": "turn_back", "when": {"forward": false, "reverse": true}},
    {"name": "rest", "clip": "rest", "when": {"forward": true, "reverse": true}}],
  "defaultState": "rest"}]}])");
}  // namespace

TEST_F(AnimationScene, AnimatorParametersSelectItsState) {
    ASSERT_EQ(load(kPage), "");
    auto* anim = at("Page").getComponent<Animator>();
    step(0.25);
    EXPECT_EQ(anim->currentState(), "rest") << "no state matches: the default plays";

    // Setting a parameter does not move the page by itself; the new state is checked only after
    // the next step. Of the three steps the first enters "forward" at time 0, so the clip stands
    // at 0.5 s and x at 5.
    anim->setBool("forward", true);
    EXPECT_TRUE(anim->getBool("forward"));
    for (int i = 0; i < 3; ++i) step(0.25);
    EXPECT_EQ(anim->currentState(), "forward");
    EXPECT_NEAR(at("Page").transform().localPosition().x, 5, 1e-4);

    // Both parameters change before the step, so the animator sees only the final pair. A step
    // between the two calls would find both false, which matches no state and would bring in the
    // default.
    anim->setBool("forward", false);
    anim->setBool("reverse", true);
    step(0.25);
    EXPECT_EQ(anim->currentState(), "back");
    EXPECT_FLOAT_EQ(anim->stateTime(), 0) << "a new state starts its clip from the beginning";
    // Six more steps make 1.5 s in a clip of 1 s, so the page would have left -10 if the state
    // looped.
    for (int i = 0; i < 6; ++i) step(0.25);
    EXPECT_NEAR(at("Page").transform().localPosition().x, -10, 1e-4) << "a state holds its last pose";

    // With both parameters true "rest" is chosen by its own condition, not as the default as at
    // the start of the test.
    anim->setBool("forward", true);
    step(0.25);
    EXPECT_EQ(anim->currentState(), "rest");
    // Reading a parameter that was never declared gives false.
    EXPECT_FALSE(anim->getBool("undeclared"));
}

TEST_F(AnimationScene, DisabledAnimatorDoesNotAdvanceAndRestartsWhenEnabled) {
    ASSERT_EQ(load(kPage), "");
    auto* anim = at("Page").getComponent<Animator>();
    anim->setBool("forward", true);
    step(0.25);
    step(0.25);
    ASSERT_NEAR(at("Page").transform().localPosition().x, 2.5, 1e-4);

    anim->setEnabled(false);
    step(0.25);
    step(0.25);
    EXPECT_NEAR(at("Page").transform().localPosition().x, 2.5, 1e-4);
    // The time in the state is frozen along with the pose: it stays at the 0.25 s reached before
    // the animator was disabled.
    EXPECT_FLOAT_EQ(anim->stateTime(), 0.25f);

    anim->setEnabled(true);
    // The position must go back to 0 and not on to 5. Since "rest" moves only the scale, an x of 0
    // also shows that "forward" kept its value and that its clip began anew.
    step(0.25);
    EXPECT_NEAR(at("Page").transform().localPosition().x, 0, 1e-4);
}

TEST_F(AnimationScene, AnimatorStatesMustNameItsClipsAndStates) {
    json page = kPage;
    page[0]["components"][0]["defaultState"] = "idle";
    EXPECT_NE(load(page).find("\"defaultState\" naming one of the states (there is no \"idle\")"), std::string::npos);
    // Starting again from the good page leaves one wrong name in it, so the second message can't
    // come from the "idle" of the first check.
    page = kPage;
    page[0]["components"][0]["states"][0]["clip"] = "flip";
    EXPECT_NE(load(page).find("there is no \"flip\""), std::string::npos);
}
