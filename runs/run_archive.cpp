/*
 * Keeps the best run of each level in memory and on disk, computes digests of the content and the
 * cars that runs depend on, and passes a run to the next scene to be replayed. best reads a
 * level's file when first asked and remembers the answer, and offer goes through best before it
 * replaces anything. A replay waits in pending_ from requestReplay until sceneActivated makes it
 * current, and it stays current until the next activation.
 */
#include "runs/run_archive.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/core/checksum.h"
#include "platform/core/engine.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/prefs/durable_file.h"
#include "platform/vehicle/car_data.h"

namespace runs {

namespace {

// Digests the value's bytes as they lie in memory, so 0.0f and -0.0f differ though they compare
// equal. T must be trivially copyable and without padding, whose bytes are not defined.
template <class T>
void addBits(platform::Digest64& d, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    d.add(std::string_view(bytes, sizeof(T)));
}

std::string shown(const std::filesystem::path& file) { return platform::printableText(file.string()); }

}  // namespace

std::filesystem::path bestRunPath(const std::filesystem::path& prefsDir, int level) {
    return prefsDir / kGhostFolder / fmt::format("level{}.run", level);
}

// The order of the fields is part of the result: adding, dropping or moving one changes the digest
// of every car, which then no longer matches the carDigest in the headers of runs recorded before.
std::uint64_t carDigest(const platform::CarData& c) {
    platform::Digest64 d;
    d.add(c.name);
    for (float v : {c.mass, c.centerOfMass.x, c.centerOfMass.y, c.centerOfMass.z, c.inertiaScale, c.maxTorque})
        addBits(d, v);
    for (const auto& [rpm, share] : c.torqueCurve) addBits(d, rpm), addBits(d, share);
    for (float v : {c.idleRpm, c.redlineRpm}) addBits(d, v);
    for (float ratio : c.gearRatios) addBits(d, ratio);
    for (float v : {c.reverseRatio, c.topSpeed, c.reverseTopSpeed}) addBits(d, v);
    addBits(d, c.allWheelDrive);
    for (float v : {c.grip, c.brakeForce, c.handbrakeForce, c.wheelRadius, c.track, c.wheelbase, c.wheelHeight,
                    c.wheelForward, c.restLength, c.stiffness, c.compression, c.relaxation, c.travel, c.rollInfluence,
                    c.maxSteerAngle, c.highSpeedSteer, c.nitroDrain, c.nitroRefill})
        addBits(d, v);
    return d.value();
}

RunArchive::RunArchive(std::filesystem::path prefsDir, std::filesystem::path contentDir)
    : prefsDir_(std::move(prefsDir)), contentDir_(std::move(contentDir)) {}

std::string_view RunArchive::version() { return STUNT_VERSION; }

std::uint64_t RunArchive::contentDigest(const platform::Log& log) {
    // Worked out once and kept, so files changed while the game runs do not alter it.
    if (digest_) return *digest_;
    const std::filesystem::path content = contentDir_.empty() ? std::filesystem::path(STUNT_CONTENT_DIR) : contentDir_;
    // The courses as the game builds them (the gameplay scene) and the cars' data: what
    // the physics of a run reads.
    platform::Digest64 d;
    for (const auto& [file, limit] : {std::pair{content / "scenes" / "_GamePlay.json", platform::FileLimits::kScene},
                                      std::pair{content / "cars.json", platform::FileLimits::kContent}}) {
        std::string text, why;
        if (platform::readFileGuarded(file, limit, text, why) != platform::FileRead::Read)
            log.warn("{}: cannot be read for the runs' content digest{}", shown(file), why.empty() ? "" : ": " + why);
        d.add(file.filename().string());
        d.add(text);
    }
    digest_ = d.value();
    return *digest_;
}

void RunArchive::setAside(const std::filesystem::path& file, const std::string& why, bool damaged,
                          const platform::Log& log) const {
    std::error_code ec;
    // Takes the first free name, so files set aside earlier are not overwritten: with
    // level3.run.damaged-1 there, the next becomes level3.run.damaged-2.
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path aside = file.string() + fmt::format(".{}-{}", damaged ? "damaged" : "stale", n);
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(file, aside, ec);
        if (!ec) {
            log.warn("{}: {}; set aside as {} and never read as a ghost", shown(file), why, shown(aside.filename()));
            return;
        }
        // A failed rename ends the search with its error still in ec for the message below. When
        // all 999 names are taken ec is clear, and the message says "no free name".
        break;
    }
    log.warn("{}: {}; it cannot be set aside ({}), and is not read as a ghost", shown(file), why,
             ec ? ec.message() : "no free name");
}

const RunRecord* RunArchive::best(int level, const platform::Log& log) {
    // The empty entry goes in before the file is read, so a missing or rejected file is remembered
    // as no best run and not read again at each call.
    auto [it, fresh] = best_.try_emplace(level);
    if (!fresh || prefsDir_.empty()) return it->second ? &*it->second : nullptr;
    const std::filesystem::path file = bestRunPath(prefsDir_, level);
    std::string bytes, why;
    const platform::FileRead read = platform::readFileGuarded(file, platform::FileLimits::kRun, bytes, why);
    if (read == platform::FileRead::Missing) return nullptr;
    if (read == platform::FileRead::Refused) {
        setAside(file, why, true, log);
        return nullptr;
    }
    RunRecord run;
    const RunDecode decoded = decodeRun(bytes, run, why);
    if (decoded == RunDecode::Read && run.header.level != level)
        why = fmt::format("it is a run of level {}", run.header.level);
    else if (decoded == RunDecode::Read)
        why = staleness(run.header, contentDigest(log), version());
    // After a good decode, a wrong level or staleness fills why, and the file is set aside as
    // stale; only RunDecode::Damaged names it damaged here. An empty why lets the run through.
    if (!why.empty()) {
        setAside(file, why, decoded == RunDecode::Damaged, log);
        return nullptr;
    }
    it->second = std::move(run);
    return &*it->second;
}

bool RunArchive::offer(const RunRecord& run, const platform::Log& log) {
    const int level = run.header.level;
    // Asking best first loads the saved run, so a better one on disk is not overwritten. Only the
    // rating counts, and a tie keeps the old run: 0.80 against 0.80 is turned down, 0.81 gets in.
    if (const RunRecord* kept = best(level, log); kept && kept->header.outcome.rating >= run.header.outcome.rating)
        return false;
    best_[level] = run;
    if (prefsDir_.empty()) return true;
    const std::filesystem::path file = bestRunPath(prefsDir_, level);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string problem = platform::writeFileDurably(file, encodeRun(run));
    // A failed write is only logged; the run is still the best in memory for this session, so the
    // answer stays true.
    if (!problem.empty()) log.warn("{}: the best run could not be kept: {}", shown(file), problem);
    return true;
}

void RunArchive::requestReplay(RunRecord run, bool checking, bool fresh) {
    pending_ = std::move(run);
    pendingChecking_ = checking;
    pendingFresh_ = fresh;
}

void RunArchive::sceneActivated() {
    replay_ = std::move(pending_);
    // The flags count only along with a run; an activation with none pending clears replay_ and
    // both of them.
    checking_ = replay_ && pendingChecking_;
    fresh_ = replay_ && pendingFresh_;
    // An optional that was moved from still holds a value, so without this reset the next
    // activation would take an emptied run for a request.
    pending_.reset();
    pendingChecking_ = pendingFresh_ = false;
    replayOutcome_.reset();
}

RunArchive& archiveOf(platform::Engine& engine) { return engine.services().get<RunArchive>(); }

}  // namespace runs
