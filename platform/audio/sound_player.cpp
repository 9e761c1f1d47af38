#include "platform/audio/sound_player.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/trace.h"

namespace platform {

SoundPlayer::SoundPlayer(const Trace& trace) : trace_(trace), output_(std::make_unique<NullAudioOutput>()) {}

void SoundPlayer::setOutput(std::unique_ptr<AudioOutput> output) {
    output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    output_->setMasterVolume(masterVolume_);
}

void SoundPlayer::setMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    output_->setMasterVolume(volume);
    trace_.emit("volume", {{"value", volume}});
}

void SoundPlayer::playClipAtPoint(const std::string& clip, const Vec3& position, float volume) {
    trace_.emit("sound", {{"clip", clip}, {"volume", volume}});
    output_->playOneShot(clip, position, std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake);
}

void AudioSource::traceAction(const char* action) const {
    engine().trace().emit("source",
                          {{"path", object().path()}, {"clip", clip}, {"action", action}, {"volume", volume}});
}

void AudioSource::play() {
    AudioOutput& out = engine().sound().output();
    if (voice_) out.stopVoice(voice_);
    voice_ = out.startVoice(clip, std::clamp(volume, 0.0f, 1.0f), pitch, loop);
    traceAction("play");
}

void AudioSource::stop() {
    if (!voice_) return;
    engine().sound().output().stopVoice(voice_);
    voice_ = 0;
    traceAction("stop");
}

bool AudioSource::isPlaying() const { return voice_ && engine().sound().output().voicePlaying(voice_); }

void AudioSource::setVolume(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume) return;
    volume = v;
    if (!voice_) return;
    engine().sound().output().updateVoice(voice_, volume, pitch, loop);
    traceAction("volume");
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (voice_) engine().sound().output().updateVoice(voice_, volume, pitch, loop);
}

void AudioSource::onEnabled() {
    if (playOnAwake) play();
}

void AudioSource::onDisabled() { stop(); }

}  // namespace platform
