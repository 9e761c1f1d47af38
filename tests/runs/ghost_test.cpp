// In a later attempt at a level the ghost of its best run drives that run from the first
// frame: see-through, with nothing to collide with, where the run was at the same second
// of the countdown; the display says how far behind it the player is. The setting
// "ghost" = 0 shows none.
#include <gtest/gtest.h>

#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh.h"
#include "runs/GhostCar.h"
#include "runs/GhostGap.h"
#include "runs/run_archive.h"
#include "tests/runs/run_fixture.h"
#include "tests/support/run_binary.h"

namespace {

TEST(Ghost, ASecondAttemptDrivesTheBestRunFromTheFirstFrameAndSaysHowFarBehindThePlayerIs) {
    test::TestRuntime rt;
    test::startLevel(rt, 1);
    test::driveLevel(rt, 60, 60 * 60, [](int) {});
    const runs::RunRecord* best = runs::archiveOf(rt.engine()).best(1, rt.engine().log());
    ASSERT_NE(best, nullptr);

    test::startLevel(rt, 1);
    rt.frames(1);
    GhostCar& ghostCar = rt.component<GhostCar>("Ghost");
    platform::SceneObject* ghost = ghostCar.ghost();
    ASSERT_NE(ghost, nullptr) << "the ghost is there from the first frame";
    EXPECT_TRUE(ghost->activeInHierarchy());
    EXPECT_EQ(ghost->transform().position(), best->poses.front().position);
    const auto meshes = ghost->getComponentsInChildren<platform::MeshFilter>();
    EXPECT_GT(meshes.size(), 10u);
    for (const platform::MeshFilter* m : meshes) {
        EXPECT_EQ(m->material, "glass");
        EXPECT_LT(m->color.a, 0.5f);
    }
    EXPECT_TRUE(ghost->getComponentsInChildren<platform::Collider>(true).empty());
    EXPECT_TRUE(ghost->getComponentsInChildren<platform::RigidBody>(true).empty());

    // The player sets off a second later than the best run did.
    const GhostGap& gap = rt.component<GhostGap>("Ghost");
    int checked = 0;
    test::driveLevel(rt, 120, 60 * 12, [&](int frame) {
        if (frame < 60 * 8) return;
        const Timer& timer = rt.component<Timer>("gm");
        EXPECT_EQ(ghost->transform().position(), ghostCar.poseAt(timer.elapsed).position);
        EXPECT_TRUE(rt.object("Canvas/GamePlayUI/GhostGap").activeSelf());
        EXPECT_GT(gap.gap(), 0.6f);
        EXPECT_LT(gap.gap(), 1.4f);
        ++checked;
    });
    EXPECT_GT(checked, 60);
    const std::string shown = rt.component<platform::TextLabel>("Canvas/GamePlayUI/GhostGap/Figure").text;
    EXPECT_EQ(shown.front(), '+') << shown;
    EXPECT_EQ(shown.substr(shown.size() - 2), " s") << shown;
}

TEST(Ghost, TheSettingOffShowsNone) {
    test::TestRuntime rt;
    test::startLevel(rt, 1);
    test::driveLevel(rt, 60, 60 * 60, [](int) {});
    rt.prefs().setInt(state::kGhost, 0);
    test::startLevel(rt, 1);
    test::driveLevel(rt, 60, 60 * 5, [](int) {});
    EXPECT_EQ(rt.component<GhostCar>("Ghost").ghost(), nullptr);
    EXPECT_FALSE(rt.object("Canvas/GamePlayUI/GhostGap").activeSelf());
}

// The menu's settings: the GHOST button turns it off and on again, each tap kept.
TEST(Ghost, TheMenusSettingTurnsItOffAndOn) {
    const test::Trace t = test::runHeadless("ghost-setting",
                                            "at 4 press Canvas/Main/SettingsButton\n"
                                            "at 5 press Canvas/Settings/Card/GhostToggle\n"
                                            "at 5.5 press Canvas/Settings/Card/GhostToggle\n"
                                            "at 6 press Canvas/Settings/Card/GhostToggle\n",
                                            "--seconds 7");
    ASSERT_EQ(t.exitCode, 0) << t.err;
    std::vector<int> written;
    for (const nlohmann::json& e : t.named("prefs"))
        if (e["key"] == state::kGhost) written.push_back(e["value"]);
    EXPECT_EQ(written, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(t.events.back()["prefs"][std::string(state::kGhost)], 0);
}

}  // namespace
