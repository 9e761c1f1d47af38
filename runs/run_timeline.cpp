/*
 * Ties a run's actions to the frames and stages of the engine's clock, for recording and for
 * re-driving. While a run is played, tell stamps an action with the current frame and stage and
 * hands it to the listener. During a re-drive, perform does the input and between-frame actions
 * itself, and components ask due for those of the update. Both read replayed_ from next_ on, and
 * onSceneActivated sets the list up afresh for each scene.
 */
#include "runs/run_timeline.h"

#include "mission/CarRescue.h"
#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "runs/run_archive.h"

namespace runs {

namespace {

// Whether `a` comes later than the frame and stage given.
bool after(const RunAction& a, std::uint32_t frame, Stage stage) {
    // Relies on the numeric order of Stage: Input, then Update, then Between.
    return a.frame > frame || (a.frame == frame && a.stage > stage);
}

}  // namespace

std::uint32_t RunTimeline::frame() const {
    const std::uint64_t now = engine_.clock().frameCount();
    // With firstFrame_ at 101, clock frame 103 is run frame 2. Before the run begins the answer is
    // also 0, so callers compare the clock with firstFrame_ themselves.
    return now > firstFrame_ ? static_cast<std::uint32_t>(now - firstFrame_) : 0;
}

void RunTimeline::tell(platform::Engine& engine, Action action) {
    auto* timeline = engine.system<RunTimeline>();
    // A re-drive does the run's own actions; nothing the player does then is part of it.
    if (!timeline || !timeline->listener_ || archiveOf(engine).replay()) return;
    // Without this, an action during the loading frame would be recorded as one of frame 0.
    if (engine.clock().frameCount() < timeline->firstFrame_) return;
    timeline->listener_->heard({timeline->frame(), timeline->stage_, action});
}

bool RunTimeline::due(platform::Engine& engine, Action action) {
    const auto* timeline = engine.system<RunTimeline>();
    if (!timeline) return false;
    const std::uint32_t frame = timeline->frame();
    // Nothing is consumed here: asking twice in the same stage gives the same answer. An update
    // action is still in the list at this point, because perform(Input) stops before it and only
    // perform(Between) steps over it.
    for (std::size_t i = timeline->next_; i < timeline->replayed_.size(); ++i) {
        const RunAction& a = timeline->replayed_[i];
        if (a.frame > frame) break;
        if (a.frame == frame && a.stage == timeline->stage_ && a.action == action) return true;
    }
    return false;
}

std::optional<double> RunTimeline::nextFrameSeconds(platform::Engine& engine) {
    const auto* timeline = engine.system<RunTimeline>();
    const RunRecord* run = archiveOf(engine).replay();
    if (!timeline || !run) return std::nullopt;
    const std::uint64_t next = engine.clock().frameCount() + 1;
    // The first test also keeps the unsigned subtraction from wrapping. For a run of 600 frames,
    // run frame 599 still gets a length and 600 gets none.
    if (next < timeline->firstFrame_ || next - timeline->firstFrame_ >= run->frames()) return std::nullopt;
    return run->frameSeconds(static_cast<std::uint32_t>(next - timeline->firstFrame_));
}

void RunTimeline::onSceneActivated(platform::Engine& engine) {
    // The scene became active as its loading frame ended: the run begins with the next.
    firstFrame_ = engine.clock().frameCount() + 1;
    RunArchive& archive = archiveOf(engine);
    // Must come before replay() is read, since this call is what makes a requested re-drive the
    // current one.
    archive.sceneActivated();
    const RunRecord* run = archive.replay();
    replayed_ = run ? run->actions : std::vector<RunAction>{};
    next_ = 0;
    if (run && archive.fresh()) {
        engine.clock().setTimes(run->header.startTime, run->header.startUnscaledTime);
        engine.clock().setTimeScale(run->header.startTimeScale);
    }
}

void RunTimeline::onInput(platform::Engine&) {
    stage_ = Stage::Input;
    perform(Stage::Input);
}

void RunTimeline::onPhysics(platform::Engine&, int) { stage_ = Stage::Update; }

void RunTimeline::onFrameDone(platform::Engine& engine) {
    stage_ = Stage::Between;
    // Done before the clock is read, so the kept values include whatever these actions change in
    // it.
    perform(Stage::Between);
    endTime_ = engine.clock().time();
    endUnscaledTime_ = engine.clock().unscaledTime();
    endTimeScale_ = engine.clock().timeScale();
}

void RunTimeline::perform(Stage stage) {
    if (replayed_.empty() || engine_.clock().frameCount() < firstFrame_) return;
    const std::uint32_t now = frame();
    // Actions of the update stage are asked for by their own components (`due`).
    while (next_ < replayed_.size() && !after(replayed_[next_], now, stage)) {
        // The entry is copied and next_ moved on before the action runs. An entry of an earlier
        // frame, or of another stage, is dropped and not done late.
        const RunAction a = replayed_[next_++];
        if (a.frame != now || a.stage != stage) continue;
        GameManager* gm = GameManager::instance;
        switch (a.action) {
            case Action::Ignition:
                if (gm) gm->StartEngine();
                break;
            case Action::Pause:
                if (gm) gm->pause();
                break;
            case Action::Resume:
                if (gm) gm->unpause();
                break;
            case Action::Reset:
                if (auto* rescue = engine_.findComponent<CarRescue>()) rescue->ResetCar();
                break;
            case Action::ResetKey:
                break;
        }
    }
}

}  // namespace runs
