// Where the game's sound goes: the master volume's rules on the null output of a
// headless run, and the OpenAL output on OpenAL Soft's silent device, never waited on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/sound_player.h"

using namespace platform;

namespace {

class VolumeTest : public ::testing::Test {
protected:
    std::vector<nlohmann::json> events;
    app::Runtime runtime{app::RuntimeOptions{.traceSink = [this](const nlohmann::json& e) {
        if (e.value("event", "") == "volume") events.push_back(e);
    }}};
    SoundPlayer& sound = runtime.engine().services().get<platform::SoundPlayer>();
};

// OpenAL Soft reads its drivers when first used: ask for the silent device before that.
std::unique_ptr<OpenAlOutput> openSilentDevice(const Log& log) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    return OpenAlOutput::open(log, error);
}

}  // namespace

TEST_F(VolumeTest, MasterVolumeStaysWithinZeroAndOneAndIsTracedWhenItChanges) {
    sound.setOutput(makeAudioOutput(/*headless=*/true, runtime.engine().log()));
    ASSERT_NE(dynamic_cast<NullAudioOutput*>(&sound.output()), nullptr) << "a headless run opens no device";
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {1.7f, 1.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (auto [asked, kept] : cases) {
        sound.setMasterVolume(asked);
        EXPECT_FLOAT_EQ(sound.masterVolume(), kept) << "asked " << asked;
    }
    // 0 after -0.2 is no change, so four changes are traced.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FLOAT_EQ(events[1]["value"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(events[2]["value"].get<float>(), 0.0f);
}

TEST(OpenAlOutputTest, PlaysClipsAndVoicesOnTheSilentDeviceWithoutWaiting) {
    Log log;
    auto out = openSilentDevice(log);
    if (!out) GTEST_SKIP() << "OpenAL Soft opens no device here";

    out->setMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(out->masterVolume(), 1.0f);
    out->setListener({0, 2, -5}, {0, 0, 1}, {0, 1, 0});

    out->playOneShot("crash", {4, 0, 10}, 0.8f);
    EXPECT_EQ(out->sourcesInUse(), 1u) << "the crash is still sounding: a device plays in real time";

    const VoiceId engine = out->startVoice("engine", 0.6f, 1.0f, /*loop=*/true);
    ASSERT_NE(engine, 0u);
    EXPECT_TRUE(out->voicePlaying(engine));
    out->updateVoice(engine, 0.6f, 2.2f, true);  // revs rise
    EXPECT_TRUE(out->voicePlaying(engine));
    out->stopVoice(engine);
    EXPECT_FALSE(out->voicePlaying(engine));

    EXPECT_EQ(out->startVoice("horn", 1, 1, false), 0u) << "an unknown sound plays nothing";
    out->playOneShot("horn", {0, 0, 0}, 1);
}

TEST(OpenAlOutputTest, WindowedRunsTakeTheDeviceThatOpens) {
    Log log;
    if (!openSilentDevice(log)) GTEST_SKIP() << "OpenAL Soft opens no device here";
    auto out = makeAudioOutput(/*headless=*/false, log);
    EXPECT_NE(dynamic_cast<OpenAlOutput*>(out.get()), nullptr);
}
