/*
 * Plays the game's sounds on an OpenAL device, or settles for a silent output when headless or
 * when none opens. Opening uploads the short clips at once and starts a thread for each piece of
 * music, whose samples are uploaded when a later sound is asked for. A sound goes from clip name
 * to buffer to a new source, which is then kept as an untracked one-shot or as a voice with an id.
 * Ended sources are given back when the next one is made or when they are counted. Once per drawn
 * frame the listener is moved to the main camera.
 */
#include "platform/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/audio/sound_player.h"
#include "platform/audio/synth.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"

namespace platform {

namespace {

// OpenAL's space is right-handed with -z ahead; the game's is left-handed with +z ahead.
void toAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping one axis changes handedness and serves directions as well as positions: forward (0,
    // 0, 1) becomes (0, 0, -1).
    out[2] = -v.z;
}

// One-shots fall off gently: a crash across the course is quieter, never lost.
constexpr ALfloat kReferenceDistance = 6.0f;
// With the clamped inverse model set in open(), gain is 6 / (6 + 0.6 * (d - 6)) beyond 6 units and
// full within: a half at 16, a seventh at 66.
constexpr ALfloat kRolloff = 0.6f;
// Two octaves down and two up; the lower bound also keeps zero and negative pitches from reaching
// OpenAL.
constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

}  // namespace

// Owns the device, the context and everything made in them. A piece of music sits in `making`
// until it is handed over, then in `buffers`; one the device refuses ends up in neither.
struct OpenAlOutput::Impl {
    // Held by reference, so the log must outlive the output.
    const Log& log;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string deviceName;
    std::unordered_map<std::string, ALuint> buffers;
    // The pieces of music still being made, each on a thread of its own.
    std::unordered_map<std::string, std::future<PcmClip>> making;
    // No id is handed out for these, so reclaim() is what frees them while the game runs.
    std::vector<ALuint> oneShots;
    // Callers hold ids rather than source names because OpenAL may reuse a deleted source's name;
    // an old id simply finds nothing.
    std::unordered_map<VoiceId, ALuint> voices;
    VoiceId nextVoice = 0;
    std::set<std::string, std::less<>> reportedUnknown;
    float master = 1.0f;

    explicit Impl(const Log& l) : log(l) {}

    // The order matters: a buffer still attached to a source cannot be deleted, and the context
    // must be released before it is destroyed, the device last. Futures from std::async block when
    // destroyed, so closing during start-up waits for unfinished music.
    ~Impl() {
        if (context) {
            for (ALuint s : oneShots) alDeleteSources(1, &s);
            for (auto& [id, s] : voices) alDeleteSources(1, &s);
            for (auto& [name, b] : buffers) alDeleteBuffers(1, &b);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    static bool stopped(ALuint source) {
        // Starting from AL_STOPPED makes a query that fails count as stopped, so its source is
        // given back.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }

    // Gives back the sources of sounds that have run out.
    void reclaim() {
        std::erase_if(oneShots, [](ALuint s) {
            if (!stopped(s)) return false;
            alDeleteSources(1, &s);
            return true;
        });
        // A looping voice does not run out and stays until stopVoice(). Once an ended voice is
        // dropped here, calls with its id do nothing.
        std::erase_if(voices, [](auto& entry) {
            if (!stopped(entry.second)) return false;
            alDeleteSources(1, &entry.second);
            return true;
        });
    }

    // Hands a clip to the device; false when it refuses it.
    bool upload(const PcmClip& clip) {
        // OpenAL keeps an error until it is read; clearing it makes the check below speak for
        // these calls alone.
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The size is in bytes, so 1000 samples give 2000. OpenAL copies the data, which lets the
        // clip go afterwards. Mono matters: stereo buffers are not positioned in space.
        alBufferData(b, AL_FORMAT_MONO16, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            return false;
        }
        buffers.emplace(clip.name, b);
        return true;
    }

    // Hands over the pieces made meanwhile, so their samples are freed.
    void collectMade() {
        for (auto it = making.begin(); it != making.end();) {
            // A zero wait only polls, so unfinished pieces are left for a later call.
            if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++it;
                continue;
            }
            // get() empties the future, so the entry must be erased before anything waits on it
            // again.
            if (!upload(it->second.get())) log.warn("audio: the sound device refused the sound \"{}\"", it->first);
            it = making.erase(it);
        }
    }

    // Returns 0 when there is nothing to play. Finished music is collected here first, so a piece
    // that is ready is found among the buffers without blocking.
    ALuint buffer(const std::string& clip) {
        if (!making.empty()) collectMade();
        auto it = buffers.find(clip);
        if (it != buffers.end()) return it->second;
        if (auto piece = making.find(clip); piece != making.end()) {
            // Asked for before it is made (a run that starts on a drive): wait for it.
            const PcmClip made = piece->second.get();
            making.erase(piece);
            if (upload(made)) return buffers.at(clip);
            log.warn("audio: the sound device refused the sound \"{}\"", clip);
            return 0;
        }
        // insert() reports true the first time a name is seen, so a sound asked for every frame is
        // logged once. An empty name stays quiet.
        if (!clip.empty() && reportedUnknown.insert(clip).second) log.warn("audio: there is no sound \"{}\"", clip);
        return 0;
    }

    // A new source playing `clip`, or 0 when the clip is unknown or the device has no
    // source left (the sound is then skipped, the game goes on).
    ALuint newSource(const std::string& clip, float volume, float pitch, bool loop) {
        const ALuint b = buffer(clip);
        if (!b) return 0;
        // Freeing ended sources first makes room when the device's limit is reached.
        reclaim();
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
        alSourcef(s, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
        alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(s, AL_ROLLOFF_FACTOR, kRolloff);
        // The source is neither placed nor started yet; the caller does both and must store it, or
        // nothing will delete it.
        return s;
    }
};

OpenAlOutput::OpenAlOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlOutput::~OpenAlOutput() = default;

// On each early return `impl` is destroyed and closes whatever was opened so far. A refused short
// clip fails the whole opening, while refused music is just logged later.
std::unique_ptr<OpenAlOutput> OpenAlOutput::open(const Log& log, std::string& error) {
    auto impl = std::make_unique<Impl>(log);
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "no sound device opens";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the sound device gives no context";
        return nullptr;
    }
    if (const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER)) impl->deviceName = name;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
    for (const std::string& name : synthClipNames()) {
        // The music takes most of a second to make; the screens need it only once the
        // title has shown.
        if (isMusicClip(name)) {
            // The async policy is needed: a deferred future never reports ready, so collectMade()
            // would pass it by. The name is copied because the thread can outlive this loop.
            impl->making.emplace(name, std::async(std::launch::async, [name] { return *synthesizeClip(name); }));
            continue;
        }
        if (!impl->upload(*synthesizeClip(name))) {
            error = "the sound device refused the sound \"" + name + "\"";
            return nullptr;
        }
    }
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
}

void OpenAlOutput::setMasterVolume(float volume) {
    impl_->master = std::clamp(volume, 0.0f, 1.0f);
    alListenerf(AL_GAIN, impl_->master);
}

float OpenAlOutput::masterVolume() const { return impl_->master; }

void OpenAlOutput::playOneShot(const std::string& clip, const Vec3& position, float volume) {
    const ALuint s = impl_->newSource(clip, volume, 1.0f, false);
    if (!s) return;
    ALfloat p[3];
    // Placed before it plays, so that its start is not heard from the origin.
    toAl(position, p);
    alSourcefv(s, AL_POSITION, p);
    alSourcePlay(s);
    impl_->oneShots.push_back(s);
}

VoiceId OpenAlOutput::startVoice(const std::string& clip, float volume, float pitch, bool loop) {
    const ALuint s = impl_->newSource(clip, volume, pitch, loop);
    if (!s) return 0;
    // A source's voice sounds next to the listener (the music) until it is placed.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0, 0, 0);
    alSourcePlay(s);
    // Counting up before use makes the first id 1 and leaves 0 to mean that no voice started.
    impl_->voices.emplace(++impl_->nextVoice, s);
    return impl_->nextVoice;
}

// Switching `loop` off lets the voice play to its end, after which it is reclaimed.
void OpenAlOutput::updateVoice(VoiceId voice, float volume, float pitch, bool loop) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourcef(it->second, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcef(it->second, AL_PITCH, std::clamp(pitch, kMinPitch, kMaxPitch));
    alSourcei(it->second, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlOutput::stopVoice(VoiceId voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourceStop(it->second);
    alDeleteSources(1, &it->second);
    impl_->voices.erase(it);
}

void OpenAlOutput::placeVoice(VoiceId voice, const Vec3& position) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    ALfloat p[3];
    toAl(position, p);
    // Until this flag is cleared, OpenAL reads the position as an offset from the listener.
    alSourcei(it->second, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(it->second, AL_POSITION, p);
}

bool OpenAlOutput::voicePlaying(VoiceId voice) const {
    auto it = impl_->voices.find(voice);
    return it != impl_->voices.end() && !Impl::stopped(it->second);
}

void OpenAlOutput::setListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
    ALfloat p[3], orientation[6];
    toAl(position, p);
    // OpenAL takes six numbers here, the forward direction and then up.
    toAl(forward, orientation);
    toAl(up, orientation + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
}

std::size_t OpenAlOutput::sourcesInUse() const {
    impl_->reclaim();
    return impl_->oneShots.size() + impl_->voices.size();
}

const std::string& OpenAlOutput::deviceName() const { return impl_->deviceName; }

namespace {

// A non-empty PULSE_SERVER is enough; otherwise the socket is looked for, such as
// /run/user/1000/pulse/native. The error code keeps exists() from throwing, and a failed look
// counts as no server.
bool soundServerRuns() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native", ec);
}

bool soundCardPresent() {
    std::ifstream cards("/proc/asound/cards");
    if (!cards) return false;
    std::stringstream text;
    text << cards.rdbuf();
    // The kernel lists "no soundcards" when the file is there but no card is.
    return !text.str().empty() && text.str().find("no soundcards") == std::string::npos;
}

}  // namespace

std::unique_ptr<AudioOutput> makeAudioOutput(bool headless, const Log& log) {
    if (headless) return std::make_unique<NullAudioOutput>();
    // Asking OpenAL for a device on a machine without one makes ALSA print a page of
    // complaints; look first, unless the player chose the drivers.
    if (!std::getenv("ALSOFT_DRIVERS")) {
        const bool server = soundServerRuns(), card = soundCardPresent();
        if (!server && !card) {
            log.warn("audio: no sound device here; playing without sound");
            return std::make_unique<NullAudioOutput>();
        }
        // With a server but no card, OpenAL is held to the server, so it does not try ALSA. This
        // must come before open(), which is where the drivers are chosen.
        if (server && !card) setenv("ALSOFT_DRIVERS", "pulse", 0);
    }
    std::string error;
    if (auto out = OpenAlOutput::open(log, error)) {
        log.info("audio: playing through {}", out->deviceName());
        return out;
    }
    log.warn("audio: {}; playing without sound", error);
    return std::make_unique<NullAudioOutput>();
}

void OpenAlListenerSystem::onDraw(Engine& engine) {
    // The cast gives null for the silent output, which has no listener to move.
    auto* out = dynamic_cast<OpenAlOutput*>(&engine.services().get<platform::SoundPlayer>().output());
    if (!out) return;
    // The ear stands where the eye is.
    Camera* chosen = findMainCamera(engine);
    // Without a main camera the listener stays where it last was.
    if (!chosen) return;
    const Transform& t = chosen->transform();
    out->setListener(t.position(), t.forward(), t.up());
}

}  // namespace platform
