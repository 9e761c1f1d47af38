// A run file keeps every part of a run as it was recorded, and any file it did not
// write (a changed byte, a cut, another format, values no run can have) is refused with
// the reason, never read as a run.
#include "runs/run_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/checksum.h"

namespace {

// Builds one small run by hand and checks the run file format against it: encoding and decoding
// bring back equal data, while altered bytes give the expected refusal and a reason. The hand-made
// run feeds the round trip, the refusals and the staleness checks. The refusal cases patch the
// encoded bytes at offsets counted from this run's own sizes and texts, so changing its inputs,
// actions, poses or outcome strings means checking those offsets too. Its finish frame of 5 is the
// last of its six frames, and its rating of 0.75 is the mean of 0.9 and 0.6. The last test needs
// no file: it checks how the pedals and the wheel are quantised.
runs::RunRecord sampleRun() {
    runs::RunRecord run;
    runs::RunHeader& h = run.header;
    h.level = 7;
    h.car = 3;
    h.carName = "audi";
    h.carDigest = 0x1234567890abcdefull;
    h.framesPerSecond = 60;
    h.stepSeconds = 1.0 / 120;
    h.startTime = 1.0 / 30;
    h.startUnscaledTime = 12.5;
    h.contentDigest = 0xfeedfacecafebeefull;
    h.version = "0.1.0";
    h.outcome = {"completed", "", 5, 0.75f, 0.9f, 0.6f, 0.07f};
    for (int i = 0; i < 6; ++i) {
        platform::VehicleInputs in;
        in.throttle = 0.2f * static_cast<float>(i);
        in.steer = -0.5f + 0.1f * static_cast<float>(i);
        in.handbrake = i == 3 ? 1.0f : 0.0f;
        in.boost = i > 4 ? 2.5f : 1.0f;
        run.inputs.push_back(platform::QuantisedInputs::of(in));
    }
    run.frameLengths = {{0, 1.0 / 60}, {4, 1.0 / 50}};
    run.actions = {{1, runs::Stage::Between, runs::Action::Ignition}, {3, runs::Stage::Update, runs::Action::ResetKey}};
    run.poses = {{0, {1, 0.9f, 2}, {1, 0, 0, 0}}, {0.033f, {1, 0.9f, 2.1f}, {0.99f, 0, 0.14f, 0}}};
    return run;
}

// The file with its trailing checksum made right again, as someone who edits a run
// by hand and knows the format would leave it.
std::string resealed(std::string bytes) {
    // The checksum is the last four bytes and covers everything before them, so it has to be left
    // out of its own sum. At least four bytes must be there, or the subtraction wraps around.
    const std::uint32_t check = platform::crc32(std::string_view(bytes).substr(0, bytes.size() - 4));
    std::memcpy(bytes.data() + bytes.size() - 4, &check, 4);
    return bytes;
}

TEST(RunFile, KeepsEveryPartOfTheRun) {
    const runs::RunRecord run = sampleRun();
    runs::RunRecord read;
    std::string why;
    const std::string bytes = runs::encodeRun(run);
    // The size worked out without encoding must agree with the real encoding, or code that relies
    // on it would report the wrong length.
    EXPECT_EQ(runs::encodedSize(run), bytes.size());
    // Stops the test here on a refusal, since comparing the fields of a run that was not read
    // would only bury the reason in `why`.
    ASSERT_EQ(runs::decodeRun(bytes, read, why), runs::RunDecode::Read) << why;
    EXPECT_EQ(read.header.level, 7);
    EXPECT_EQ(read.header.carName, "audi");
    EXPECT_EQ(read.header.carDigest, run.header.carDigest);
    EXPECT_EQ(read.header.startUnscaledTime, 12.5);
    EXPECT_EQ(read.header.contentDigest, run.header.contentDigest);
    EXPECT_EQ(read.header.outcome, run.header.outcome);
    EXPECT_EQ(read.inputs, run.inputs);
    EXPECT_EQ(read.frameLengths, run.frameLengths);
    EXPECT_EQ(read.actions, run.actions);
    EXPECT_EQ(read.poses, run.poses);
    // Frame lengths are kept as changes, each holding from its frame on: the entry at 0 still
    // covers frame 3, and the one at 4 covers frame 5 as well.
    EXPECT_EQ(read.frameSeconds(3), 1.0 / 60);
    EXPECT_EQ(read.frameSeconds(5), 1.0 / 50);
}

TEST(RunFile, RefusesWhatItDidNotWriteAndSaysWhy) {
    const std::string good = runs::encodeRun(sampleRun());
    // Counted back from the end: 4 bytes of checksum, two poses of 32, two actions of 6, two frame
    // lengths of 12 and six inputs of 7. The inputs therefore start 146 bytes before the end of
    // the file.
    const std::size_t inputsAt = good.size() - 4 - 2 * 32 - 2 * 6 - 2 * 12 - 6 * 7;
    struct Case {
        const char* what;
        std::string bytes;
        runs::RunDecode expected;
        const char* reason;
    };
    // Changes the lowest bit of one byte and leaves the checksum as it was, so the checksum has to
    // catch it.
    auto flipped = [&](std::size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x01);
        return b;
    };
    std::string newer = good;
    // Byte 8 follows the eight letters of STUNTRUN. The checksum is not made right here, yet the
    // expected answer is a newer format, so the format has to be judged before the checksum.
    newer[8] = 2;
    std::string lateFinish = good;
    const std::uint32_t frames = 6;
    // Skips the nine letters of the result and the single byte that the empty text after it takes
    // up, which leads to the finish frame. With six frames the last valid one is 5, so 6 lies just
    // past the end.
    std::memcpy(lateFinish.data() + lateFinish.find("completed") + 9 + 1, &frames, 4);
    std::string overRated = good;
    const float two = 2;
    // The rating is the float straight after the four bytes of the finish frame.
    std::memcpy(overRated.data() + overRated.find("completed") + 9 + 1 + 4, &two, 4);
    const std::vector<Case> cases = {
        {"a byte of the header", flipped(20), runs::RunDecode::Damaged, "checksum"},
        {"a byte of the inputs", flipped(inputsAt + 3), runs::RunDecode::Damaged, "checksum"},
        {"a byte of the checksum", flipped(good.size() - 1), runs::RunDecode::Damaged, "checksum"},
        {"cut short", good.substr(0, good.size() - 10), runs::RunDecode::Damaged, "checksum"},
        {"not a run", "{\"values\": {}}", runs::RunDecode::Damaged, "STUNTRUN"},
        {"a later format", newer, runs::RunDecode::NewerFormat, "newer"},
        {"an end after the last frame", resealed(lateFinish), runs::RunDecode::Damaged, "after its last frame"},
        {"a rating above 1", resealed(overRated), runs::RunDecode::Damaged, "0..1"},
        {"an extra byte", resealed(good.substr(0, good.size() - 4) + "x" + good.substr(good.size() - 4)),
         runs::RunDecode::Damaged, "add up"},
    };
    // A refusal has to carry its own reason: a case that is refused for something else, such as a
    // resealed one stopped by the checksum, fails on the text.
    for (const Case& c : cases) {
        runs::RunRecord read;
        std::string why;
        EXPECT_EQ(runs::decodeRun(c.bytes, read, why), c.expected) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

// An empty text means the run still fits this game. For another version the reason names the one
// the run was recorded with, not the one asking.
TEST(RunFile, AnotherVersionOrOtherContentMakesARunStale) {
    const runs::RunHeader h = sampleRun().header;
    EXPECT_EQ(runs::staleness(h, h.contentDigest, "0.1.0"), "");
    EXPECT_NE(runs::staleness(h, h.contentDigest, "0.2.0").find("version 0.1.0"), std::string::npos);
    EXPECT_NE(runs::staleness(h, h.contentDigest + 1, "0.1.0").find("other courses or cars"), std::string::npos);
}

// What a replay writes back is what the car took: quantising the quantised changes
// nothing, and the pedals' ends, the middle of the wheel and full lock stay exact.
TEST(QuantisedInputs, AReplayWritesBackExactlyWhatWasKept) {
    for (float throttle : {0.0f, 0.31f, 1.0f})
        for (float steer : {-1.0f, -0.123456f, 0.0f, 0.77f, 1.0f})
            for (float handbrake : {0.0f, 0.4f, 0.6f, 1.0f})
                for (float boost : {1.0f, 1.7f, 1.8f, 2.5f}) {
                    // The brake mirrors the throttle, so both pedals pass through their ends and
                    // the values between them.
                    const platform::VehicleInputs in{throttle, 1 - throttle, handbrake, steer, boost};
                    const platform::QuantisedInputs q = platform::QuantisedInputs::of(in);
                    const platform::VehicleInputs out = q.inputs();
                    EXPECT_EQ(platform::QuantisedInputs::of(out), q);
                    EXPECT_NEAR(out.throttle, throttle, 1e-4f);
                    EXPECT_NEAR(out.steer, steer, 1e-4f);
                    // The handbrake is kept as on or off, split at a half: 0.4 comes back as 0 and
                    // 0.6 as 1.
                    EXPECT_EQ(out.handbrake, handbrake >= 0.5f ? 1.0f : 0.0f);
                    // Boost is kept as one of two values, split midway between 1 and 2.5: 1.7
                    // comes back as 1 and 1.8 as 2.5.
                    EXPECT_EQ(out.boost, boost >= 1.75f ? 2.5f : 1.0f);
                }
    for (float exact : {0.0f, 1.0f})
        EXPECT_EQ(platform::QuantisedInputs::of({exact, exact, 0, exact, 1}).inputs().throttle, exact);
    EXPECT_EQ(platform::QuantisedInputs::of({0, 0, 0, -1, 1}).inputs().steer, -1.0f);
}

}  // namespace
