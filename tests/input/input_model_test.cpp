// The input model: a press and a release that arrive within one frame are a whole tap,
// seen as a press on one frame and a release on the next.
#include "platform/input/input_model.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Steps the input model frame by frame and writes the touches of each frame as text such as
// "1:began 2:stationary", or an empty string when there are none. Events are queued between frames
// and beginFrame turns them into the touches of the next one. The tests fill the queue first and
// then compare the frames with the expected phases.
std::vector<std::string> phasesOver(InputModel& input, int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        input.beginFrame();
        std::string frame;
        for (const Touch& t : input.touches())
            frame += (frame.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + touchPhaseName(t.phase);
        seen.push_back(frame);
    }
    return seen;
}

}  // namespace

TEST(InputModel, APressAndReleaseInOneFrameAreAWholeTap) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, TouchPhase>> queued;
        std::vector<std::string> frames;
    };
    const std::vector<Case> cases = {
        {"tap", {{1, TouchPhase::Began}, {1, TouchPhase::Ended}}, {"1:began", "1:ended", ""}},
        {"tap dragged off", {{1, TouchPhase::Began}, {1, TouchPhase::Cancelled}}, {"1:began", "1:cancelled", ""}},
        {"press, move, lift",
         {{1, TouchPhase::Began}, {1, TouchPhase::Moved}, {1, TouchPhase::Ended}},
         {"1:began", "1:ended", ""}},
        {"double tap",
         {{1, TouchPhase::Began}, {1, TouchPhase::Ended}, {1, TouchPhase::Began}, {1, TouchPhase::Ended}},
         {"1:began", "1:ended", "1:began", "1:ended", ""}},
        {"two fingers",
         {{1, TouchPhase::Began}, {2, TouchPhase::Began}, {1, TouchPhase::Ended}},
         {"1:began 2:began", "1:ended 2:stationary", "2:stationary"}},
    };
    for (const Case& c : cases) {
        InputModel input;
        for (auto [finger, phase] : c.queued) input.queueTouch(finger, phase, {10.0f * finger, 20});
        // The expected list sets how many frames run; a closing empty entry proves that the touch
        // is gone afterwards.
        EXPECT_EQ(phasesOver(input, static_cast<int>(c.frames.size())), c.frames) << c.name;
    }
}

TEST(InputModel, AHeldFingerLiftedKeepsItsLastPosition) {
    InputModel input;
    input.queueTouch(0, TouchPhase::Began, {5, 5});
    // Uses up the press, so the finger counts as held and its lift need not wait another frame.
    input.beginFrame();
    input.queueTouch(0, TouchPhase::Moved, {9, 7});
    input.queueTouch(0, TouchPhase::Ended, {12, 8});
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(input.touch(0)->position.x, 12);
    // Measured from the previous frame's x: 12 - 5 = 7. Counting from the move queued in between
    // would give 3.
    EXPECT_FLOAT_EQ(input.touch(0)->deltaPosition.x, 7);
}
