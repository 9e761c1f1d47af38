// The hazards: arms, trunks and blades loop their clips from the first frame; the
// spikes fire whenever anything enters their zone.
#include <gtest/gtest.h>

#include "mission/DT_06CS.h"
#include "platform/anim/animation_player.h"
#include "platform/physics/colliders.h"
#include "tests/support/test_runtime.h"

namespace {

// Both arguments are pasted in unescaped: the type lands between quotes, while the clips must
// already be a JSON list, "[]" for none. The Spikes object is in every scene built here, with a
// clip that rises from -1 to 0 in the first 0.2 s.
std::string hazardScene(const std::string& type, const std::string& clips) {
    return R"({"objects": [
      {"name": "Hazard", "components": [
        {"type": ")" +
           type + R"("},
        {"type": "AnimationPlayer", "clips": )" +
           clips + R"(}]},
      {"name": "Spikes", "tag": "spikes", "components": [
        {"type": "AnimationPlayer", "clips": [{"name": "spikes", "length": 1, "tracks": [
          {"property": "position", "keys": [[0, [0, -1, 0]], [0.2, [0, 0, 0]]]}]}]}]}
    ]})";
}

// The layers differ so that both clips can play at once, and the lengths differ so that they don't
// end together: in 10 s the arm goes round five times and the trunk three and a third.
const char* kTwoLayers = R"([
  {"name": "arm", "length": 2, "layer": 0, "tracks": [{"property": "rotation", "keys": [[0, [0, 0, -40]], [1, [0, 0, 40]], [2, [0, 0, -40]]]}]},
  {"name": "trunk", "length": 3, "layer": 1, "tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [3, [0, 0, 6]]]}]}])";

TEST(Hazards, AnArmAndItsTrunkLoopTogetherFromTheFirstFrame) {
    test::TestRuntime rt;
    rt.loadScene(hazardScene("DT_01CS", kTwoLayers));
    rt.frames(1);
    auto& player = rt.component<platform::AnimationPlayer>("Hazard");
    EXPECT_EQ(player.getWrapMode(), platform::WrapMode::Loop);
    EXPECT_TRUE(player.isPlaying("arm"));
    EXPECT_TRUE(player.isPlaying("trunk"));
    rt.seconds(10);  // far past both lengths: still going round
    EXPECT_TRUE(player.isPlaying("arm"));
    EXPECT_TRUE(player.isPlaying("trunk"));
}

// Neither clip names a layer, so they share one and starting the second stops the first. Reversing
// the order in which they are started would leave the other blade playing.
TEST(Hazards, ClipsStartedOnOneLayerLeaveOnlyTheLastPlaying) {
    test::TestRuntime rt;
    rt.loadScene(hazardScene("DT_04CS", R"([
      {"name": "blade_col1", "length": 1, "tracks": [{"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]}]},
      {"name": "blade1", "length": 1, "tracks": [{"property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 360, 0]]]}]}])"));
    rt.frames(1);
    auto& player = rt.component<platform::AnimationPlayer>("Hazard");
    EXPECT_FALSE(player.isPlaying("blade_col1"));
    EXPECT_TRUE(player.isPlaying("blade1"));
}

// Uses the same two clips as the looping test, so the silence comes from the component and not
// from a lack of clips.
TEST(Hazards, TheWrapModeOnlyHazardStartsNothing) {
    test::TestRuntime rt;
    rt.loadScene(hazardScene("DT_02CS", kTwoLayers));
    rt.frames(1);
    auto& player = rt.component<platform::AnimationPlayer>("Hazard");
    EXPECT_EQ(player.getWrapMode(), platform::WrapMode::Loop);
    // Without a name this asks about the player as a whole, not one clip.
    EXPECT_FALSE(player.isPlaying());
}

TEST(Hazards, AnythingEnteringTheSpikeZoneFiresTheSpikes) {
    test::TestRuntime rt;
    rt.loadScene(hazardScene("DT_06CS", "[]"));
    rt.frames(1);
    auto& spikes = rt.component<platform::AnimationPlayer>("Spikes");
    // Shows the spikes are at rest first; otherwise a clip that played from the start would pass
    // the last check.
    EXPECT_FALSE(spikes.isPlaying("spikes"));
    auto& truck = rt.engine().createObject("Truck").addComponent<platform::BoxCollider>();  // no tag at all
    // The handler is called directly, so the truck needs no position or physics step, and the clip
    // must be playing as soon as the call returns.
    rt.component<DT_06CS>("Hazard").onTriggerEnter(truck);
    EXPECT_TRUE(spikes.isPlaying("spikes"));
}

}  // namespace
