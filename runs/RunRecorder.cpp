#include "runs/RunRecorder.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "mission/GameManager.h"
#include "mission/McompChecker.h"
#include "mission/Timer.h"
#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/file_read.h"
#include "platform/prefs/prefs_store.h"
#include "platform/vehicle/car_data.h"
#include "runs/run_archive.h"
#include "state/keys.h"

namespace {

// What a run file costs a frame and a pose at most: a run longer than its kind of file
// may hold is not kept.
constexpr std::size_t kBytesPerFrame = 7 + 12, kBytesPerPose = 32;

}  // namespace

void RunRecorder::describe(platform::ClassBuilder<RunRecorder>& c) {
    // After the countdown has counted the frame, so a pose is stamped with its time.
    c.order(10).field("record", &RunRecorder::record);
}

void RunRecorder::onFirstFrame() {
    timeline_ = engine().system<runs::RunTimeline>();
    platform::VehicleController* car = nullptr;
    if (carselector::instance && carselector::instance->playerCar)
        car = carselector::instance->playerCar->getComponent<platform::VehicleController>();
    if (!car || !timeline_) return;
    // The time to the line is measured in a re-drive too, to be compared.
    car_ = car->handleAs<platform::VehicleController>();
    if (GameManager* gm = getComponent<GameManager>(); gm && gm->tm) timer_ = gm->tm;
    if (car->inputTap()) return;
    // A re-drive drives on quantised inputs too: a rule that takes the car (the finish)
    // holds its own figures, which the run's car took quantised.
    car->setInputTap(this);
    runs::RunArchive& archive = runs::archiveOf(engine());
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    if (!record || archive.replay() || prefs.getInt(state::kTutorial, 0) == 0) return;

    runs::RunHeader& h = run_.header;
    h.level = prefs.getInt(state::kCurrentLevel);
    h.car = car->carIndex;
    const platform::CarData& data =
        engine().services().get<platform::CarCatalogService>().catalog(engine().log()).at(car->carIndex);
    h.carName = data.name;
    h.carDigest = runs::carDigest(data);
    h.stepSeconds = platform::FixedStep::kStepSeconds;
    // The clock as this frame began: the run's first frame counts its time from there.
    h.startTime = timeline_->endTime();
    h.startUnscaledTime = timeline_->endUnscaledTime();
    h.startTimeScale = timeline_->endTimeScale();
    h.contentDigest = archive.contentDigest(engine().log());
    h.version = std::string(runs::RunArchive::version());
    timeline_->listen(this);
    recording_ = true;
}

void RunRecorder::took(platform::VehicleInputs& inputs) {
    const platform::QuantisedInputs q = platform::QuantisedInputs::of(inputs);
    // The car drives on what is kept.
    inputs = q.inputs();
    if (!recording_) return;
    const std::uint32_t frame = timeline_->frame();
    if (frame < run_.inputs.size()) {
        run_.inputs[frame] = q;
        return;
    }
    // A frame in which the car took nothing kept the inputs it had.
    while (run_.inputs.size() < frame) run_.inputs.push_back(run_.inputs.empty() ? q : run_.inputs.back());
    run_.inputs.push_back(q);
}

void RunRecorder::heard(const runs::RunAction& action) { run_.actions.push_back(action); }

std::optional<float> RunRecorder::countdown() const {
    const Timer* timer = timer_.get();
    if (!timer || !timer->enabled()) return std::nullopt;
    return timer->elapsed;
}

void RunRecorder::onAfterFrame() {
    platform::VehicleController* car = car_.get();
    if (!car) return;
    const std::optional<float> t = countdown();
    if (t && !lineSeconds_ && McompChecker::isCompleted && !car->canControl) lineSeconds_ = *t;
    if (!recording_) return;
    const std::uint32_t frame = timeline_->frame();
    const double seconds = engine().clock().frameSeconds();
    if (run_.frameLengths.empty() || run_.frameLengths.back().seconds != seconds)
        run_.frameLengths.push_back({frame, seconds});
    if (t && *t + 1e-6 >= nextPose_) {
        run_.poses.push_back({*t, car->transform().position(), car->transform().rotation()});
        nextPose_ = (std::floor(*t * runs::kPosesPerSecond + 1e-3) + 1) / runs::kPosesPerSecond;
    }
    const std::size_t bytes = (frame + 1) * kBytesPerFrame + run_.poses.size() * kBytesPerPose;
    if (bytes > platform::FileLimits::kRun) {
        engine().log().info("the run is too long to keep as a run file; it is no longer recorded");
        stop();
    }
}

void RunRecorder::missionEnded(runs::RunOutcome outcome) {
    runs::RunArchive& archive = runs::archiveOf(engine());
    if (timeline_ == nullptr) timeline_ = engine().system<runs::RunTimeline>();
    outcome.finishFrame = timeline_ ? timeline_->frame() : 0;
    if (const std::optional<float> t = countdown()) outcome.lineSeconds = lineSeconds_.value_or(*t);
    if (outcome_) return;
    outcome_ = outcome;
    if (archive.replay()) {
        if (!archive.replayOutcome()) archive.setReplayOutcome(outcome);
        return;
    }
    if (recording()) finish(std::move(outcome));
}

void RunRecorder::finish(runs::RunOutcome outcome) {
    platform::VehicleController* car = car_.get();
    const std::uint32_t frames = outcome.finishFrame + 1;
    // The frame the mission ended in may come before the car took its inputs; what
    // follows the end is not part of the run.
    while (run_.inputs.size() < frames)
        run_.inputs.push_back(run_.inputs.empty() ? platform::QuantisedInputs{} : run_.inputs.back());
    run_.inputs.resize(frames);
    // The mission ends during its last frame, before that frame's length was noted.
    const double last = engine().clock().frameSeconds();
    if (run_.frameLengths.empty())
        run_.frameLengths.push_back({0, last});
    else if (run_.frameLengths.back().frame < outcome.finishFrame && run_.frameLengths.back().seconds != last)
        run_.frameLengths.push_back({outcome.finishFrame, last});
    std::erase_if(run_.frameLengths, [&](const runs::FrameLength& l) { return l.frame >= frames; });
    // A fixed rate as it was asked for; a window's frames as their mean.
    double total = 0;
    for (std::uint32_t f = 0; f < frames; ++f) total += run_.frameSeconds(f);
    run_.header.framesPerSecond =
        run_.frameLengths.size() == 1 ? 1 / run_.frameLengths.front().seconds : frames / total;
    std::erase_if(run_.actions, [&](const runs::RunAction& a) { return a.frame >= frames; });
    if (car && !run_.poses.empty() && run_.poses.back().seconds < outcome.lineSeconds)
        run_.poses.push_back({outcome.lineSeconds, car->transform().position(), car->transform().rotation()});
    // A car swapped during the run (a script's "car select") drove on other data.
    const bool sameCar = car && car->carIndex == run_.header.car;
    run_.header.outcome = std::move(outcome);
    stop();
    if (!sameCar) return;
    runs::RunArchive& archive = runs::archiveOf(engine());
    const runs::RunOutcome& o = run_.header.outcome;
    newBest_ = o.result == runs::kCompleted && archive.offer(run_, engine().log());
    engine().trace().emit("run", {{"level", run_.header.level},
                                  {"result", o.result},
                                  {"frames", frames},
                                  {"rating", o.rating},
                                  {"seconds", o.lineSeconds},
                                  {"bytes", runs::encodedSize(run_)},
                                  {"best", newBest_}});
    archive.setLast(std::move(run_));
}

void RunRecorder::stop() {
    recording_ = false;
    if (timeline_) timeline_->stopListening(this);
}

void RunRecorder::onDestroyed() {
    stop();
    if (platform::VehicleController* car = car_.get(); car && car->inputTap() == this) car->setInputTap(nullptr);
}
