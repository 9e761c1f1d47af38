// The garage: what the player sees when browsing, buying and looking round the cars,
// and what is stored.
#include "garage/Store.h"

#include <gtest/gtest.h>

#include "controls/camRot.h"
#include "platform/ads/ad_network.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/sound_player.h"
#include "platform/content/scene_files.h"
#include "platform/ui/controls.h"
#include "services/GameAnalytics.h"
#include "tests/garage/store_fixture.h"

namespace {

using test::StoreTest;

// Runs the shipped garage scene headless and calls the store's own methods as its buttons would,
// then compares three things: which objects are active, what the labels say, and what was written
// to the prefs or traced. A test sets its prefs before open(), because the garage picks its car
// from them while opening, and often clears the event list just before the step it wants to judge.
// Prefs outlive a reload within one runtime, so the tests that loop over cases set again what a
// case depends on. The last test builds the scene from altered text to see that it is refused.
TEST_F(StoreTest, FreshInstallShowsTheFirstCarReadyToPlay) {
    Store& store = open();
    EXPECT_EQ(store.shownCar(), 0);
    EXPECT_TRUE(store.showsPlay());
    EXPECT_EQ(rt.component<platform::UiButton>("Canvas/StoreUI/Start").normalPicture, "play");
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/PriceHolder/Price").text, "");
    EXPECT_FALSE(rt.object("Canvas/StoreUI/PriceHolder").activeSelf());
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/CashPanel/Cash").text, "$0");
    EXPECT_EQ(rt.engine().app().targetFrameRate(), 30);
    // The surroundings came in and the cover went at 0.1 s; only car 0 stands on the stage.
    EXPECT_TRUE(active("Environment"));
    EXPECT_FALSE(active("Canvas/BlackPanel"));
    EXPECT_TRUE(active("Stage/Bay0/Turntable/mustang"));
    EXPECT_FALSE(active("Stage/Bay1/Turntable/mustang2"));
    EXPECT_TRUE(prefWrites().empty());
    // A music player was made from the template and outlives the scene.
    ASSERT_NE(rt.engine().findWithTag("music"), nullptr);
    EXPECT_EQ(rt.engine().findWithTag("music")->scene(), &rt.engine().persistentScene());

    store.StartGame();
    EXPECT_TRUE(active("Canvas/CarStats/Mustang"));
    EXPECT_FALSE(active("Canvas/StartingDialog"));
    // Car 0 can be played, so load() leaves for the level screen instead of buying. The black
    // panel is up at once; the scene request is looked for after a frame.
    store.load();
    EXPECT_TRUE(active("Canvas/BlackPanel"));
    rt.frames(1);
    // Comparing the whole list also proves that the level screen was asked for once and no other
    // scene was.
    EXPECT_EQ(scenesAskedFor(), std::vector<std::string>{"_LevelScreen"});
}

// The welcome is remembered by the run, not by the scene: a second open() in the same runtime
// skips the dialog although the scene is loaded anew, while a separate runtime shows it again.
TEST_F(StoreTest, TheWelcomeShowsOnTheFirstVisitOfARunOnly) {
    open().StartGame();
    // Back from the level ring: the garage is open at once, the car's figures beside it.
    Store& again = open();
    EXPECT_FALSE(active("Canvas/StartingDialog"));
    EXPECT_TRUE(active("Canvas/StoreUI"));
    EXPECT_TRUE(active("Canvas/CarStats/Mustang"));
    EXPECT_TRUE(again.starting);
    // A new run welcomes the player again.
    test::TestRuntime next;
    next.loadScene(test::readContent("scenes/_Store.json"), "_Store");
    // The same 0.2 s that open() allows, since this runtime is not the fixture's and has to be
    // loaded by hand.
    next.seconds(0.2);
    EXPECT_TRUE(next.object("Canvas/StartingDialog").activeInHierarchy());
    EXPECT_FALSE(next.object("Canvas/StoreUI").activeInHierarchy());
}

TEST_F(StoreTest, BuyingTakesExactlyThePriceAndWritesOwnershipCarThenCash) {
    struct Case {
        int cash;
        bool bought;
        const char* notice;  // what the garage says, if anything
    };
    // The price is 60,000: the exact sum buys and leaves 0, one dollar less is refused with $1
    // missing, and an empty purse misses the whole price, written with a thousands comma.
    for (Case c : {Case{60000, true, ""}, Case{59999, false, "NOT ENOUGH CASH: $1 MORE"},
                   Case{0, false, "NOT ENOUGH CASH: $60,000 MORE"}}) {
        SCOPED_TRACE(c.cash);
        events.clear();
        // Prefs carry over between cases, so cash, ownership and choice are all put back. Without
        // this the car bought in the first case would still be owned in the next two.
        prefs().setInt(state::kCash, c.cash);
        prefs().setInt("mustang2", 0);
        prefs().setInt(state::kCurrentCar, 0);
        Store& store = open();
        store.StartGame();
        store.next();
        EXPECT_FALSE(store.showsPlay());
        EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/PriceHolder/Price").text, "PRICE: $60,000");
        // Forgets what opening and browsing traced, so the writes and scene requests checked below
        // come from load() and the frames after it.
        events.clear();
        store.load();
        if (c.bought) {
            // The order counts as well as the values: ownership first, then the chosen car, and
            // the cash last.
            EXPECT_EQ(prefWrites(), (std::vector<std::string>{"mustang2=1", "currentcar=1", "cash=0"}));
            EXPECT_TRUE(store.showsPlay());
            EXPECT_FALSE(rt.object("Canvas/StoreUI/PriceHolder").activeSelf());
            EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/CashPanel/Cash").text, "$0");
        } else {
            EXPECT_TRUE(prefWrites().empty());
            EXPECT_FALSE(store.showsPlay());
            EXPECT_EQ(prefs().getInt(state::kCurrentCar), 0);
        }
        // The plate must show exactly when a notice is expected; the first character is zero just
        // for the empty text.
        EXPECT_EQ(active("Canvas/Notice/Plate"), *c.notice != 0);
        if (*c.notice) {
            EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/Notice/Plate/Text").text, c.notice);
        }
        // Buying stays in the garage.
        rt.frames(2);
        EXPECT_TRUE(scenesAskedFor().empty());
    }
}

// Showing a car and choosing it are separate. Car 2 is owned, so reaching it stores 2; going on to
// car 3 changes the stage and the figures, but the stored choice stays 2.
TEST_F(StoreTest, BrowsingOntoAnOwnedCarChoosesItAndOntoOneNotOwnedLeavesTheChoice) {
    prefs().setInt("gtr", 1);
    Store& store = open();
    store.StartGame();
    store.next();  // car 1, not owned
    EXPECT_EQ(prefs().getInt(state::kCurrentCar), 0);
    EXPECT_TRUE(active("Canvas/StoreUI/PriceHolder"));
    store.next();  // car 2, owned
    EXPECT_EQ(prefs().getInt(state::kCurrentCar), 2);
    EXPECT_TRUE(store.showsPlay());
    store.next();  // car 3, not owned
    EXPECT_EQ(prefs().getInt(state::kCurrentCar), 2);
    EXPECT_TRUE(active("Stage/Bay3/Turntable/audi"));
    EXPECT_FALSE(active("Stage/Bay2/Turntable/gtr"));
    EXPECT_TRUE(active("Canvas/CarStats/Audi"));
    EXPECT_FALSE(active("Canvas/CarStats/GTR"));
}

// With eight cars, going back from 0 lands on 7 and going forward from 7 lands on 0. Those long
// moves keep the arrows hidden for 1.425 s, a move to a neighbour for 0.5 s.
TEST_F(StoreTest, BrowsingWrapsAndTheArrowsComeBackAfterTheirDelays) {
    prefs().setInt(state::kCurrentCar, 0);
    Store& store = open();
    store.StartGame();
    rt.seconds(1);
    struct Step {
        bool forward;
        int shows;
        double arrowsAfter;
    };
    for (Step s : {Step{false, 7, 1.425}, Step{true, 0, 1.425}, Step{true, 1, 0.5}, Step{false, 0, 0.5}}) {
        SCOPED_TRACE(s.shows);
        s.forward ? store.next() : store.previous();
        EXPECT_EQ(store.shownCar(), s.shows);
        EXPECT_FALSE(active("Canvas/StoreUI/NextCar"));
        // Looks 0.05 s before and 0.05 s after the expected moment: for 0.5 s the arrows are still
        // gone at 0.45 and back at 0.55.
        rt.seconds(s.arrowsAfter - 0.05);
        EXPECT_FALSE(active("Canvas/StoreUI/PreviousCar"));
        rt.seconds(0.1);
        EXPECT_TRUE(active("Canvas/StoreUI/PreviousCar"));
        EXPECT_TRUE(active("Canvas/StoreUI/NextCar"));
    }
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/PriceHolder/Price").text, "");
    // Wraps from car 0 to car 7 once more, this time to read the price of the last car.
    store.previous();
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/PriceHolder/Price").text, "PRICE: $220,000");
}

TEST_F(StoreTest, TheRigGlidesToTheCarAndFreeLookTakesItRoundAndBack) {
    Store& store = open();
    store.StartGame();
    // Gives the rig time to finish its glide, so that it can be compared with the car's own camera
    // position.
    rt.seconds(4);
    platform::Transform& rig = rt.object("CameraRig").transform();
    EXPECT_LT(glm::length(rig.position() - store.carPositions[0]), 0.01f);

    // The one call toggles free look: here it hands the rig to the orbit and hides the store's
    // panels, and the second call below undoes both.
    store.switchCamera();
    EXPECT_TRUE(store.freeLook());
    EXPECT_FALSE(active("Canvas/StoreUI"));
    EXPECT_FALSE(active("Canvas/CarStats/Mustang"));
    EXPECT_TRUE(active("Canvas/CameraView2BackButton"));
    auto& orbit = rt.component<camRot>("CameraRig");
    EXPECT_TRUE(orbit.enabled());
    EXPECT_EQ(orbit.target.get(), &rt.object("Stage/Bay0/Turntable/mustang"));
    rt.seconds(1);
    const platform::Vec3 car = rt.object("Stage/Bay0/Turntable/mustang").transform().position();
    // In free look the rig is measured from the car itself, not from carPositions, and must stand
    // at the orbit's opening distance.
    EXPECT_NEAR(glm::length(rig.position() - car), orbit.distanceInitial, 0.01f);

    store.switchCamera();
    EXPECT_FALSE(store.freeLook());
    EXPECT_FALSE(orbit.enabled());
    EXPECT_TRUE(active("Canvas/StoreUI"));
    EXPECT_TRUE(active("Canvas/CarStats/Mustang"));
    EXPECT_FALSE(active("Canvas/CameraView2BackButton"));
    // The orbit has left the rig turned as well as moved, so after the glide back the angles are
    // checked along with the place.
    rt.seconds(4);
    EXPECT_LT(glm::length(rig.position() - store.carPositions[0]), 0.01f);
    const platform::Vec3 angles = rig.eulerAngles();
    EXPECT_NEAR(angles.x, store.CarEularAngle[0].x, 0.05f);
    EXPECT_NEAR(angles.y, store.CarEularAngle[0].y, 0.05f);
}

// The rig starts at the car before the current one, so 3 starts at 2. Car 0 has none before it and
// starts at 1, not at 7 by wrapping round.
TEST_F(StoreTest, ASceneThatStartsOpenPutsTheRigOneCarBackSoItGlidesIn) {
    struct Case {
        int current, rigAt;
    };
    for (Case c : {Case{0, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.current);
        // Car 3 has to be owned to stand as the stored choice; for the case of car 0 this makes no
        // difference.
        prefs().setInt("audi", 1);
        prefs().setInt(state::kCurrentCar, c.current);
        auto doc = nlohmann::json::parse(test::readContent("scenes/_Store.json"));
        for (auto& o : doc["objects"])
            if (o["name"] == "Garage") o["components"][0]["starting"] = true;
        // Loaded directly, not through open(), because the text was changed and the rig must be
        // seen before any time runs.
        rt.loadScene(doc.dump(), "_Store");
        Store& store = rt.component<Store>("Garage");
        platform::Transform& rig = rt.object("CameraRig").transform();
        EXPECT_LT(glm::length(rig.position() - store.carPositions[static_cast<std::size_t>(c.rigAt)]), 1e-4f);
        rt.seconds(4);
        EXPECT_LT(glm::length(rig.position() - store.carPositions[static_cast<std::size_t>(c.current)]), 0.01f);
    }
}

TEST_F(StoreTest, TheRewardedButtonIsCoveredUntilAVideoIsReadyAndItsCashShowsAtOnce) {
    auto& network = rt.engine().services().get<platform::ads::AdNetwork>();
    // With a manual outcome the video ends when finishVideo() is called, so the test decides the
    // moment of the reward.
    network.config().videoOutcome = platform::ads::VideoOutcome::Manual;
    Store& store = open();
    store.StartGame();
    EXPECT_TRUE(active("Canvas/StoreUI/RewardedVideo/Cover"));
    // Waits out the network's own load time and a little more; the cover must be gone by then.
    rt.seconds(network.config().video.loadSeconds + 0.2);
    EXPECT_FALSE(active("Canvas/StoreUI/RewardedVideo/Cover"));
    store.ShowRewardedAd();
    network.finishVideo();
    rt.frames(1);
    EXPECT_EQ(prefs().getInt(state::kCash), 10000);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/CashPanel/Cash").text, "$10,000");
}

TEST_F(StoreTest, TheShareButtonPaysFiveThousandAndThenWaitsADay) {
    prefs().setInt(state::kCash, 2500);
    Store& store = open();
    store.StartGame();
    // Fires the listeners wired up in the scene file, so the wiring of the button is tested along
    // with the payment.
    for (const auto& press : rt.component<platform::UiButton>("Canvas/StoreUI/ShareReward").onClick) press.fire();
    rt.frames(1);
    EXPECT_EQ(prefs().getInt(state::kCash), 7500);
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/CashPanel/Cash").text, "$7,500");
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/ShareReward/Caption").text, "SHARE $5,000");
    EXPECT_FALSE(rt.component<platform::UiButton>("Canvas/StoreUI/ShareReward").interactable);
    // One frame of the 24 hours has gone by, and the label drops the fraction of a second.
    EXPECT_EQ(rt.component<platform::TextLabel>("Canvas/StoreUI/ShareReward/Timer").text, "23 : 59 : 59");
}

// Where each one-shot sounds.
class OneShotPlaces final : public platform::AudioOutput {
public:
    std::vector<platform::Vec3> places;
    void setMasterVolume(float) override {}
    void playOneShot(const std::string&, const platform::Vec3& at, float) override { places.push_back(at); }
    // Looping and other lasting voices are accepted but not recorded, so places holds one-shots
    // alone.
    platform::VoiceId startVoice(const std::string&, float, float, bool) override { return 1; }
    void updateVoice(platform::VoiceId, float, float, bool) override {}
    void stopVoice(platform::VoiceId) override {}
    bool voicePlaying(platform::VoiceId) const override { return false; }
};

TEST_F(StoreTest, ClicksPlayAtTheMainCameraWithTheSoundSetting) {
    prefs().setFloat(state::kSound, 1);
    auto out = std::make_unique<OneShotPlaces>();
    // Taken before the move: the sound player then owns the output, and this reference is the way
    // left to read what it heard.
    OneShotPlaces& heard = *out;
    rt.engine().services().get<platform::SoundPlayer>().setOutput(std::move(out));
    // The garage takes its camera while it is set up, so even a click before its first
    // frame sounds there.
    Store& store = open(0);
    const platform::Vec3 camera = rt.object("CameraRig").transform().position();
    events.clear();
    store.next();
    std::vector<nlohmann::json> sounds;
    for (auto& e : events)
        if (e["event"] == "sound") sounds.push_back(e);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["clip"], "click");
    EXPECT_EQ(sounds[0]["volume"], 1.0);
    ASSERT_EQ(heard.places.size(), 1u);
    EXPECT_LT(glm::distance(heard.places[0], camera), 1e-4f);
    // Keeps the check above honest: with the rig at the origin, a click played at a default
    // position of zero would pass too.
    EXPECT_GT(glm::length(camera), 1.0f) << "the rig stands away from the origin";
}

TEST_F(StoreTest, PlayingReportsTheChosenCar) {
    prefs().setInt("skyline", 1);
    // Car 7 is the one whose ownership is stored under "skyline"; it is owned, so load() plays it
    // rather than trying to buy.
    prefs().setInt(state::kCurrentCar, 7);
    Store& store = open();
    ASSERT_NE(GameAnalytics::instance, nullptr);
    events.clear();
    store.load();
    bool reported = false;
    for (auto& e : events) reported |= e["event"] == "analytics" && e["name"] == "3.0.07Skyline";
    EXPECT_TRUE(reported);
}

TEST_F(StoreTest, AStoredCarOutsideTheGarageOpensOnCarZeroAndWritesNothingUntilBrowsing) {
    // Valid cars run from 0 to 7, so 8 is the first number too high and -1 the first too low.
    for (int stored : {12, -1, 8}) {
        SCOPED_TRACE(stored);
        prefs().setInt(state::kCurrentCar, stored);
        events.clear();
        Store& store = open();
        EXPECT_EQ(store.shownCar(), 0);
        EXPECT_TRUE(store.showsPlay());
        int warnings = 0;
        for (auto& e : events) warnings += e["event"] == "log" && e["level"] == "warning";
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(prefWrites().empty());
        // The bad number stays in the prefs after opening; showing car 0 does not count as
        // choosing it.
        EXPECT_EQ(prefs().getInt(state::kCurrentCar), stored);
        EXPECT_EQ(store.GetCarName(), "");
        // Steps to car 7, which is not owned and so stores nothing, and back to car 0, which is
        // owned and at last replaces the bad number.
        store.previous();
        store.next();
        EXPECT_EQ(prefs().getInt(state::kCurrentCar), 0);
    }
}

TEST(StoreScene, EveryPerCarListMustHoldEightEntries) {
    test::TestRuntime rt;
    for (const char* field : {"cars", "carPositions", "CarEularAngle", "stats"}) {
        // Parsed anew for each field, so just one list is short at a time and the error must name
        // that one.
        auto doc = nlohmann::json::parse(test::readContent("scenes/_Store.json"));
        std::size_t index = 0;
        for (; index < doc["objects"].size(); ++index)
            if (doc["objects"][index]["name"] == "Garage") break;
        // If no object is called Garage the loop runs off the end, and indexing with that value
        // would not reach the store.
        ASSERT_LT(index, doc["objects"].size());
        // Removes the first entry, leaving seven of the eight.
        doc["objects"][index]["components"][0][field].erase(0);
        std::string error;
        std::string text = doc.dump();
        // Parsing must succeed, since the text is still well formed; the short list is caught when
        // the scene is built.
        auto parsed = platform::parseSceneText(text, "_Store.json", error);
        ASSERT_TRUE(error.empty()) << error;
        auto scene = rt.runtime().sceneFiles().buildScene(rt.engine(), parsed, "_Store.json", "_Store", error);
        EXPECT_FALSE(scene) << field;
        EXPECT_NE(error.find(fmt::format("_Store.json: objects[{}].components[0]", index)), std::string::npos) << error;
        EXPECT_NE(error.find(fmt::format("{} must hold 8 entries", field)), std::string::npos) << error;
        EXPECT_NE(error.find("(it holds 7)"), std::string::npos) << error;
    }
}

}  // namespace
