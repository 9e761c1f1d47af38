/*
 * Carries sound requests from scene components to the one AudioOutput that SoundPlayer owns.
 * Components reach it through the engine's services at each call. A one-shot is handed over and
 * not tracked, while an AudioSource keeps the id from startVoice in voice_, where 0 means it holds
 * no voice. Later stops, updates and placements all go through that id.
 */
#include "platform/audio/sound_player.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/trace.h"

namespace platform {

// Starting with a NullAudioOutput keeps output_ non-null, which output() relies on when it
// dereferences it.
SoundPlayer::SoundPlayer(const Trace& trace) : trace_(trace), output_(std::make_unique<NullAudioOutput>()) {}

void SoundPlayer::setOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    // A volume set earlier must carry over to the new output.
    output_->setMasterVolume(masterVolume_);
}

void SoundPlayer::setMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Compared after clamping, so asking for 1.5 while at 1.0 neither reaches the output nor
    // writes a trace event.
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    output_->setMasterVolume(volume);
    trace_.emit("volume", {{"value", volume}});
}

void SoundPlayer::playClipAtPoint(const std::string& clip, const Vec3& position, float volume) {
    // The trace keeps the volume as requested: 1.5 is traced as 1.5 but played at 1.0.
    trace_.emit("sound", {{"clip", clip}, {"volume", volume}});
    output_->playOneShot(clip, position, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatial", &AudioSource::spatial);
}

void AudioSource::traceAction(const char* action) const {
    engine().trace().emit("source",
                          {{"path", object().path()}, {"clip", clip}, {"action", action}, {"volume", volume}});
}

void AudioSource::play() {
    AudioOutput& out = engine().services().get<platform::SoundPlayer>().output();
    // A source holds at most one voice, so playing again restarts the clip.
    if (voice_) out.stopVoice(voice_);
    voice_ = out.startVoice(clip, std::clamp(volume, 0.0f, 1.0f), pitch, loop);
    if (voice_ && spatial) out.placeVoice(voice_, transform().position());
    traceAction("play");
}

void AudioSource::stop() {
    if (!voice_) return;
    engine().services().get<platform::SoundPlayer>().output().stopVoice(voice_);
    voice_ = 0;
    traceAction("stop");
}

bool AudioSource::isPlaying() const {
    // A voice that ran out leaves its id in voice_ until stop() or play(), so the output has to be
    // asked.
    return voice_ && engine().services().get<platform::SoundPlayer>().output().voicePlaying(voice_);
}

void AudioSource::setVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume) return;
    volume = v;
    // Without a voice the new volume is just stored for the next play().
    if (!voice_) return;
    engine().services().get<platform::SoundPlayer>().output().updateVoice(voice_, volume, pitch, loop);
    traceAction("volume");
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (voice_) engine().services().get<platform::SoundPlayer>().output().updateVoice(voice_, volume, pitch, loop);
}

void AudioSource::onEnabled() {
    if (playOnAwake) play();
}

void AudioSource::onDisabled() { stop(); }

void AudioSource::onAfterFrame() {
    if (voice_ && spatial)
        engine().services().get<platform::SoundPlayer>().output().placeVoice(voice_, transform().position());
}

void SoundOnShow::describe(ClassBuilder<SoundOnShow>& c) {
    c.field("clip", &SoundOnShow::clip).field("volume", &SoundOnShow::volume);
}

void SoundOnShow::onEnabled() {
    if (!clip.empty())
        engine().services().get<platform::SoundPlayer>().playClipAtPoint(clip, transform().position(), volume);
}

}  // namespace platform
