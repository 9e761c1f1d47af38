/*
 * Turns a RunRecord into the bytes of a run file and back, and names the reason when bytes or
 * values cannot be a run. encodeRun writes magic, format, header, four counts, the lists they
 * count and a CRC of all that. decodeRun checks in turn the magic, the format, the CRC, the sum of
 * the counts and, through headerProblem and bodyProblem, the values. Field order and widths are
 * spelled out in encodeRun, decodeRun and encodedSize, so a change to the layout has to be made in
 * all three.
 */
#include "runs/run_file.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/core/checksum.h"
#include "platform/vehicle/car_data.h"

namespace runs {

namespace {

constexpr std::string_view kMagic = "STUNTRUN";
// Bytes of one entry as encodeRun writes it, not the struct's sizeof, which may include padding: a
// frame length is 4 + 8 = 12, an action 4 + 1 + 1 = 6, a pose eight floats of 4 = 32. decodeRun
// multiplies the counts by these, so an entry that gains a field needs its figure raised too.
constexpr std::size_t kInputBytes = 7, kLengthBytes = 12, kActionBytes = 6, kPoseBytes = 32, kCheckBytes = 4;
constexpr int kHighestLevel = 1000;

// put and get copy a value's memory as it lies, so the machine's byte order becomes the file's.
static_assert(std::endian::native == std::endian::little, "run files are written in little-endian order");

class Writer {
public:
    // The width in the file is that of T, so callers cast where memory is wider: the level is an
    // int but takes 2 bytes.
    template <class T>
    void put(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out.append(bytes, sizeof(T));
    }
    void text(std::string_view s) {
        // One length byte, then the text without a terminator. A text of 300 bytes is cut to its
        // first 255; encodedSize applies the same cut.
        put(static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255)));
        out.append(s.substr(0, 255));
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}
    template <class T>
    bool get(T& value) {
        // at_ never passes the end, so the unsigned subtraction cannot wrap. A read that does not
        // fit changes neither the value nor the position.
        if (in_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool text(std::string& s) {
        std::uint8_t n = 0;
        if (!get(n) || in_.size() - at_ < n) return false;
        s.assign(in_.substr(at_, n));
        at_ += n;
        return true;
    }
    std::size_t left() const { return in_.size() - at_; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

bool finite(double v) { return std::isfinite(v); }
bool share(float v) { return std::isfinite(v) && v >= 0 && v <= 1; }

// Why the header's values cannot be a run the game drove, or empty.
std::string headerProblem(const RunHeader& h) {
    if (h.level < 1 || h.level > kHighestLevel) return fmt::format("level {} is no level", h.level);
    if (h.car < 0 || h.car >= platform::CarCatalog::kGarageSize) return fmt::format("car {} is no car", h.car);
    if (!(finite(h.framesPerSecond) && h.framesPerSecond > 0)) return "the frame rate is not a rate";
    if (!(finite(h.stepSeconds) && h.stepSeconds > 0)) return "the physics step is not a step";
    // The two start times need only be finite, and a time scale of 0 passes.
    if (!finite(h.startTime) || !finite(h.startUnscaledTime) || !std::isfinite(h.startTimeScale) ||
        h.startTimeScale < 0)
        return "the starting clock is not a time";
    const RunOutcome& o = h.outcome;
    if (o.result != kCompleted && o.result != kFailed) return fmt::format("\"{}\" is no result", o.result);
    if (!share(o.rating) || !share(o.health) || !share(o.timeLeft)) return "the outcome's shares lie outside 0..1";
    if (!(std::isfinite(o.lineSeconds) && o.lineSeconds >= 0)) return "the time to the line is not a time";
    return "";
}

bool finitePose(const Pose& p) {
    return std::isfinite(p.seconds) && std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
           std::isfinite(p.position.z) && std::isfinite(p.rotation.w) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z);
}

// Why the frame-by-frame parts do not fit the header and each other, or empty.
std::string bodyProblem(const RunRecord& run) {
    // The inputs set the length of the run, and the other frame numbers are checked against it.
    // Frames count from 0, so with 600 inputs the last valid finishFrame is 599.
    const std::uint32_t frames = run.frames();
    if (frames == 0) return "it has no frames";
    if (run.header.outcome.finishFrame >= frames) return "the mission ends after its last frame";
    if (run.frameLengths.empty() || run.frameLengths.front().frame != 0)
        return "the length of its first frame is missing";
    for (std::size_t i = 0; i < run.frameLengths.size(); ++i) {
        const FrameLength& l = run.frameLengths[i];
        // Strictly rising, because two lengths for the same frame would contradict each other.
        if (l.frame >= frames || (i > 0 && l.frame <= run.frameLengths[i - 1].frame))
            return fmt::format("frame length {} is out of order", i);
        if (!(finite(l.seconds) && l.seconds > 0 && l.seconds <= 1))
            return fmt::format("frame length {} is not a length of a frame", i);
    }
    for (std::size_t i = 0; i < run.actions.size(); ++i) {
        const RunAction& a = run.actions[i];
        // Equal frames are allowed here, since several actions can fall in one frame. RunTimeline
        // goes through the list once and stops at the first later action, so it depends on this
        // order.
        if (a.frame >= frames || (i > 0 && a.frame < run.actions[i - 1].frame))
            return fmt::format("action {} is out of order", i);
        // A cast accepts whatever byte the file held, so the range is tested here. The enums rest
        // on an unsigned byte, which leaves only the upper end to check.
        if (static_cast<int>(a.stage) >= kStages || static_cast<int>(a.action) >= kActions)
            return fmt::format("action {} is no action", i);
    }
    // finitePose has to come first: a NaN in seconds would slip through the order test, as
    // comparisons with NaN are false. Poses may share a time, and a run without poses is accepted.
    for (std::size_t i = 0; i < run.poses.size(); ++i)
        if (!finitePose(run.poses[i]) || (i > 0 && run.poses[i].seconds < run.poses[i - 1].seconds))
            return fmt::format("pose {} is not a pose in order", i);
    return "";
}

}  // namespace

double RunRecord::frameSeconds(std::uint32_t frame) const {
    // With entries {0, 0.02} and {100, 0.04}, frame 99 lasts 0.02 and frame 100 lasts 0.04. The
    // early break relies on rising frames, which bodyProblem checks. Without entries the answer is
    // 0.
    double seconds = frameLengths.empty() ? 0 : frameLengths.front().seconds;
    for (const FrameLength& l : frameLengths) {
        if (l.frame > frame) break;
        seconds = l.seconds;
    }
    return seconds;
}

std::string encodeRun(const RunRecord& run) {
    Writer w;
    w.out.append(kMagic);
    w.put(kFormat);
    const RunHeader& h = run.header;
    w.put(static_cast<std::uint16_t>(h.level));
    w.put(static_cast<std::uint8_t>(h.car));
    w.text(h.carName);
    w.put(h.carDigest);
    w.put(h.framesPerSecond);
    w.put(h.stepSeconds);
    w.put(h.startTime);
    w.put(h.startUnscaledTime);
    w.put(h.startTimeScale);
    w.put(h.contentDigest);
    w.text(h.version);
    w.text(h.outcome.result);
    w.text(h.outcome.reason);
    w.put(h.outcome.finishFrame);
    for (float v : {h.outcome.rating, h.outcome.health, h.outcome.timeLeft, h.outcome.lineSeconds}) w.put(v);
    for (std::size_t n : {run.inputs.size(), run.frameLengths.size(), run.actions.size(), run.poses.size()})
        w.put(static_cast<std::uint32_t>(n));
    for (const platform::QuantisedInputs& q : run.inputs) {
        w.put(q.throttle);
        w.put(q.brake);
        w.put(q.steer);
        w.put(q.bits);
    }
    for (const FrameLength& l : run.frameLengths) {
        w.put(l.frame);
        w.put(l.seconds);
    }
    for (const RunAction& a : run.actions) {
        w.put(a.frame);
        w.put(static_cast<std::uint8_t>(a.stage));
        w.put(static_cast<std::uint8_t>(a.action));
    }
    for (const Pose& p : run.poses)
        for (float v : {p.seconds, p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x, p.rotation.y,
                        p.rotation.z})
            w.put(v);
    w.put(platform::crc32(w.out));
    // out is a member, not a local variable, so without the move it would be copied.
    return std::move(w.out);
}

// The fixed part comes to 105 bytes. Each of the four texts adds at least its length byte, so a
// record with empty texts and lists takes 109.
std::size_t encodedSize(const RunRecord& run) {
    const RunHeader& h = run.header;
    auto text = [](const std::string& s) { return 1 + std::min<std::size_t>(s.size(), 255); };
    // Format, level and car; the car's digest, four times and rates, the time scale and the
    // content's digest; the finish frame, four figures and four counts; the check.
    const std::size_t fixed = kMagic.size() + 2 + 2 + 1 + 8 + 8 * 4 + 4 + 8 + 4 + 4 * 4 + 4 * 4 + kCheckBytes;
    return fixed + text(h.carName) + text(h.version) + text(h.outcome.result) + text(h.outcome.reason) +
           run.inputs.size() * kInputBytes + run.frameLengths.size() * kLengthBytes +
           run.actions.size() * kActionBytes + run.poses.size() * kPoseBytes;
}

// run is cleared and then filled as reading goes on, so after a refusal it may hold part of a
// file; use it only when Read is returned. In that case why comes back empty.
RunDecode decodeRun(std::string_view bytes, RunRecord& run, std::string& why) {
    run = RunRecord{};
    Reader r(bytes);
    std::uint16_t format = 0;
    // At least 14 bytes: 8 of magic, 2 of format, 4 of checksum. This keeps the fixed offsets used
    // below inside the data.
    if (bytes.substr(0, kMagic.size()) != kMagic || bytes.size() < kMagic.size() + sizeof(format) + kCheckBytes) {
        why = "it is not a run file (it does not begin with STUNTRUN)";
        return RunDecode::Damaged;
    }
    std::memcpy(&format, bytes.data() + kMagic.size(), sizeof(format));
    // Asked before the checksum, because a later format may place or compute its check
    // differently. Such a file is reported as newer, not as damaged.
    if (format > kFormat) {
        why = fmt::format("it is of format {}, newer than this program's {}", format, kFormat);
        return RunDecode::NewerFormat;
    }
    std::uint32_t check = 0;
    std::memcpy(&check, bytes.data() + bytes.size() - kCheckBytes, kCheckBytes);
    const std::string_view checked = bytes.substr(0, bytes.size() - kCheckBytes);
    if (platform::crc32(checked) != check) {
        why = fmt::format(
            "its checksum does not match its contents (crc32 {:08x}, the file says {:08x}): "
            "it was changed or damaged since it was written",
            platform::crc32(checked), check);
        return RunDecode::Damaged;
    }
    if (format != kFormat) {
        why = fmt::format("format {} is no format of run files", format);
        return RunDecode::Damaged;
    }
    Reader in(checked.substr(kMagic.size() + sizeof(format)));
    RunHeader& h = run.header;
    std::uint16_t level = 0;
    std::uint8_t car = 0;
    std::uint32_t counts[4] = {};
    bool ok = in.get(level) && in.get(car) && in.text(h.carName) && in.get(h.carDigest) && in.get(h.framesPerSecond) &&
              in.get(h.stepSeconds) && in.get(h.startTime) && in.get(h.startUnscaledTime) && in.get(h.startTimeScale) &&
              in.get(h.contentDigest) && in.text(h.version) && in.text(h.outcome.result) && in.text(h.outcome.reason) &&
              in.get(h.outcome.finishFrame) && in.get(h.outcome.rating) && in.get(h.outcome.health) &&
              in.get(h.outcome.timeLeft) && in.get(h.outcome.lineSeconds);
    for (std::uint32_t& n : counts) ok = ok && in.get(n);
    h.level = level;
    h.car = car;
    // The counts must account for every byte left before anything is made from them.
    const std::uint64_t body = std::uint64_t{counts[0]} * kInputBytes + std::uint64_t{counts[1]} * kLengthBytes +
                               std::uint64_t{counts[2]} * kActionBytes + std::uint64_t{counts[3]} * kPoseBytes;
    // The products are 64-bit because a count near 2^32 times 32 overflows 32 bits. Example: 10
    // inputs, 1 length, 2 actions and 3 poses need 70 + 12 + 12 + 96 = 190 bytes. Once this holds,
    // the reads below cannot run short, so their results are not looked at.
    if (!ok || body != in.left()) {
        why = "its parts do not add up to its length";
        return RunDecode::Damaged;
    }
    run.inputs.resize(counts[0]);
    for (platform::QuantisedInputs& q : run.inputs)
        in.get(q.throttle), in.get(q.brake), in.get(q.steer), in.get(q.bits);
    run.frameLengths.resize(counts[1]);
    for (FrameLength& l : run.frameLengths) in.get(l.frame), in.get(l.seconds);
    run.actions.resize(counts[2]);
    for (RunAction& a : run.actions) {
        std::uint8_t stage = 0, action = 0;
        in.get(a.frame), in.get(stage), in.get(action);
        a.stage = static_cast<Stage>(stage);
        a.action = static_cast<Action>(action);
    }
    run.poses.resize(counts[3]);
    for (Pose& p : run.poses)
        for (float* v : {&p.seconds, &p.position.x, &p.position.y, &p.position.z, &p.rotation.w, &p.rotation.x,
                         &p.rotation.y, &p.rotation.z})
            in.get(*v);
    // A matching checksum shows that the bytes are as they were written, not that the values make
    // sense as a run.
    why = headerProblem(h);
    if (why.empty()) why = bodyProblem(run);
    if (!why.empty()) return RunDecode::Damaged;
    return RunDecode::Read;
}

std::string staleness(const RunHeader& header, std::uint64_t contentDigest, std::string_view version) {
    // The version is compared first, so the message about content appears only for a run of this
    // same version.
    if (header.version != version)
        return fmt::format("it was driven by version {} of the game, not this one ({})", header.version, version);
    if (header.contentDigest != contentDigest)
        return fmt::format("it was driven on other courses or cars (content {:016x}, here {:016x})",
                           header.contentDigest, contentDigest);
    return "";
}

}  // namespace runs
