// What the car sounds like: the engine loop follows the revolutions and the throttle,
// heard from where the car is; crashes scale with the hit; a boost whooshes once; a
// handbrake slide squeals.
#include "platform/vehicle/car_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/audio/sound_player.h"
#include "platform/core/contact.h"
#include "platform/core/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"
#include "platform/vehicle/vehicle_controller.h"

using namespace platform;

namespace {

// Hears what the game asks of the sound device.
class RecordingOutput final : public AudioOutput {
public:
    // A stopped voice stays in the map with playing false, so the map's size counts the voices
    // started so far, not those still sounding.
    struct Voice {
        std::string clip;
        float volume, pitch;
        bool loop, playing = true;
        Vec3 position{0, 0, 0};
        bool placed = false;
    };
    struct Shot {
        std::string clip;
        Vec3 position;
        float volume;
    };
    std::map<VoiceId, Voice> voices;
    std::vector<Shot> shots;

    void setMasterVolume(float) override {}
    void playOneShot(const std::string& clip, const Vec3& position, float volume) override {
        shots.push_back({clip, position, volume});
    }
    VoiceId startVoice(const std::string& clip, float volume, float pitch, bool loop) override {
        // Ids count up from 1, so 0 never names a voice. The braces fill in only the first four
        // fields: a new voice counts as playing but not as placed until placeVoice is called.
        voices[++next_] = {clip, volume, pitch, loop};
        return next_;
    }
    void updateVoice(VoiceId v, float volume, float pitch, bool loop) override {
        // at() throws for an id that startVoice never gave out, so an update to an unknown voice
        // fails the test instead of adding a silent entry.
        auto& voice = voices.at(v);
        voice.volume = volume;
        voice.pitch = pitch;
        voice.loop = loop;
    }
    void stopVoice(VoiceId v) override { voices.at(v).playing = false; }
    bool voicePlaying(VoiceId v) const override { return voices.count(v) && voices.at(v).playing; }
    void placeVoice(VoiceId v, const Vec3& p) override {
        voices.at(v).position = p;
        voices.at(v).placed = true;
    }

    // Gives the playing voice with the lowest id, or null. The pointer leads into the map, where
    // later updates change the same record and added voices do not move it.
    const Voice* playing(const std::string& clip) const {
        for (auto& [id, v] : voices)
            if (v.clip == clip && v.playing) return &v;
        return nullptr;
    }

private:
    VoiceId next_ = 0;
};

struct SoundingCar : ::testing::Test {
    PrefsStore prefs;
    StandardEngine engine{prefs};
    // A borrowed view of the recording: ownership goes to the SoundPlayer in the constructor, and
    // the tests only read through this pointer.
    RecordingOutput* out = nullptr;
    SceneObject& object = engine.createObject("Car");
    VehicleController& car = object.addComponent<VehicleController>();
    // Kept as a reference so that tests can set the speed directly. The constructor hands the
    // object itself to the car in a unique_ptr, so the fixture must not delete it.
    ScriptedBody& body = *new ScriptedBody;
    CarAudio& audio = object.addComponent<CarAudio>();
    RigidBody& rigid = object.addComponent<RigidBody>();

    SoundingCar() {
        auto recording = std::make_unique<RecordingOutput>();
        // The address has to be taken before the move, which leaves the local pointer empty.
        out = recording.get();
        engine.services().get<platform::SoundPlayer>().setOutput(std::move(recording));
        car.setBody(std::unique_ptr<VehicleBody>(&body));
        rigid.mass = 1400;
        object.transform().setPosition({3, 0, 40});
    }
    void run(double seconds) {
        // Rounding to the nearest tick keeps a product that lands just under a whole number from
        // losing one: 0.1 s is 6 ticks, 0.3 s is 18.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i) engine.tick(1.0 / 60);
    }
};

}  // namespace

TEST(CarAudioRules, TheEnginesPitchRisesWithTheRevolutions) {
    float previous = 0;
    for (float rpm : {0.0f, 900.0f, 2000.0f, 3500.0f, 5000.0f, 6800.0f}) {
        const float pitch = CarAudio::enginePitch(rpm, 900, 6800);
        // 0 and 900 must both give exactly the idle pitch. Each later value must beat the one
        // before it, so 2000 is measured against the pitch at 900.
        if (rpm > 900)
            EXPECT_GT(pitch, previous) << rpm;
        else
            EXPECT_FLOAT_EQ(pitch, CarAudio::kIdlePitch) << rpm;
        previous = pitch;
    }
    EXPECT_FLOAT_EQ(CarAudio::enginePitch(9000, 900, 6800), CarAudio::kRedlinePitch) << "held at the redline";
    EXPECT_GT(CarAudio::engineVolume(0.5f, 1), CarAudio::engineVolume(0.5f, 0)) << "throttle makes it louder";
}

TEST_F(SoundingCar, TheEngineLoopPlaysWhileRunningFromTheCarAndFollowsTheRevolutions) {
    run(0.2);
    EXPECT_EQ(out->playing("engine"), nullptr) << "silent with the engine off";
    // The same call switches the engine on here and off at the end of the test, so the number of
    // calls before a check matters.
    car.KillOrStartEngine();
    run(1.0);
    const auto* voice = out->playing("engine");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->loop);
    EXPECT_TRUE(voice->placed) << "heard from the car, not next to the listener";
    EXPECT_NEAR(voice->position.z, 40, 1e-4);
    // Copied out because the record behind the pointer is changed in place; read later through the
    // pointer, the idle values would be compared with themselves.
    const float idlePitch = voice->pitch, idleVolume = voice->volume;

    body.setSpeedKmh(80);  // the scripted body's revolutions follow its speed
    car.inputs.throttle = 1;
    object.transform().setPosition({3, 0, 60});
    run(0.1);
    voice = out->playing("engine");
    ASSERT_NE(voice, nullptr);
    EXPECT_GT(voice->pitch, idlePitch + 0.3f);
    EXPECT_GT(voice->volume, idleVolume + 0.3f);
    EXPECT_NEAR(voice->position.z, 60, 1e-4) << "the voice follows the car";
    // Stopped voices are never erased from the recording, so a size of one also rules out a stop
    // followed by a fresh start.
    EXPECT_EQ(out->voices.size(), 1u) << "one voice, changed in place, not restarted";

    car.KillOrStartEngine();
    run(0.1);
    EXPECT_EQ(out->playing("engine"), nullptr);
}

TEST_F(SoundingCar, HardContactsCrashLouderTheHarderTheHitAndScrapesStayQuiet) {
    run(0.1);
    struct Case {
        float closing;
        bool crash;
    };
    float lastVolume = 0;
    for (Case c : {Case{1.0f, false}, Case{4.0f, true}, Case{9.0f, true}, Case{20.0f, true}}) {
        Contact contact;
        contact.point = {3, 0.5f, 42};
        contact.normal = {0, 0, -1};
        // The closing speed lies along the normal, with 0.5 of sideways motion added. Here the
        // velocity points against the normal, while the repeated hit further down points along it;
        // a crash is expected either way.
        contact.relativeVelocity = {0.5f, 0, c.closing};
        // Counted anew for each case, so a case is judged only by the shot it adds itself.
        const std::size_t before = out->shots.size();
        audio.onCollisionEnter(contact);
        ASSERT_EQ(out->shots.size(), before + (c.crash ? 1 : 0)) << c.closing;
        if (c.crash) {
            EXPECT_EQ(out->shots.back().clip, "crash");
            // Strictly louder each time. As the hit at 20 must end at exactly 1, the hit at 9 has
            // to stay below full volume.
            EXPECT_GT(out->shots.back().volume, lastVolume) << c.closing;
            EXPECT_NEAR(out->shots.back().position.z, 42, 1e-4) << "where the hit is";
            lastVolume = out->shots.back().volume;
        }
        run(0.3);  // past the gap between crashes
    }
    EXPECT_FLOAT_EQ(lastVolume, 1.0f);
    // The many points of one hit make one crash.
    Contact hit;
    hit.normal = {1, 0, 0};
    hit.relativeVelocity = {10, 0, 0};
    const std::size_t before = out->shots.size();
    // No tick runs between these calls, so all five contacts fall at the same moment. The wait
    // that ended the loop above lets the first of them sound.
    for (int i = 0; i < 5; ++i) audio.onCollisionEnter(hit);
    EXPECT_EQ(out->shots.size(), before + 1);
    // Read after the step, a hit's closing speed is spent; its impulse tells how hard it
    // was (a 1400 kg car: 7000 N s is a 5 m/s knock, 1100 N s a landing).
    run(0.3);
    Contact knock;
    knock.impulse = 7000;
    audio.onCollisionEnter(knock);
    EXPECT_EQ(out->shots.size(), before + 2);
    run(0.3);
    Contact landing;
    // 1100 / 1400 is about 0.8 m/s, less than the 1 m/s contact that stayed quiet above. The wait
    // before it makes sure that the weak hit, not the gap between crashes, explains the silence.
    landing.impulse = 1100;
    audio.onCollisionEnter(landing);
    EXPECT_EQ(out->shots.size(), before + 2);
}

TEST_F(SoundingCar, ABoostWhooshesOnceAsItStartsAndAHandbrakeSlideSqueals) {
    car.KillOrStartEngine();
    run(1.0);
    car.inputs.throttle = 1;
    car.inputs.boost = 2.5f;
    run(0.5);
    int whooshes = 0;
    // The comparison adds 0 or 1, so shots of other clips do not disturb the count.
    for (auto& s : out->shots) whooshes += s.clip == "boost";
    EXPECT_EQ(whooshes, 1);

    // Full throttle and boost alone must not squeal; the slide below needs speed and the handbrake
    // together.
    EXPECT_EQ(out->playing("skid"), nullptr);
    body.setSpeedKmh(50);
    car.inputs.handbrake = 1;
    run(0.1);
    const auto* squeal = out->playing("skid");
    ASSERT_NE(squeal, nullptr);
    EXPECT_GT(squeal->volume, 0.5f);
    // The test leaves the speed as it is, so releasing the handbrake is the change that has to end
    // the squeal.
    car.inputs.handbrake = 0;
    run(0.1);
    EXPECT_EQ(out->playing("skid"), nullptr);
}

TEST_F(SoundingCar, TheFinishsConfettiCheersEachTimeItIsShown) {
    SceneObject& confetti = engine.createObject("Confetti");
    // Hidden before the sound component is added, so that the first showing is the one the test
    // makes below.
    confetti.setActive(false);
    auto& cheer = confetti.addComponent<SoundOnShow>();
    cheer.clip = "confetti";
    confetti.transform().setPosition({0, 5, 300});
    run(0.1);
    EXPECT_TRUE(out->shots.empty());
    confetti.setActive(true);
    // No tick runs after setActive, so the cheer must be played during that call. The position had
    // to be set earlier for the shot to carry z = 300.
    ASSERT_EQ(out->shots.size(), 1u);
    EXPECT_EQ(out->shots[0].clip, "confetti");
    EXPECT_NEAR(out->shots[0].position.z, 300, 1e-4);
}
