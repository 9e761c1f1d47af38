#pragma once
// Where sound goes. The null output plays nothing and never waits, so headless runs
// and CI need no audio device; the OpenAL output arrives with the window.
#include <cstdint>
#include <string>

#include "platform/core/math.h"

namespace platform {

using VoiceId = std::uint64_t;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void setMasterVolume(float volume) = 0;
    virtual void playOneShot(const std::string& clip, const Vec3& position, float volume) = 0;
    // A source's voice: started, changed (volume, pitch, loop) and stopped.
    virtual VoiceId startVoice(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void updateVoice(VoiceId voice, float volume, float pitch, bool loop) = 0;
    virtual void stopVoice(VoiceId voice) = 0;
    virtual bool voicePlaying(VoiceId voice) const = 0;
};

class NullAudioOutput final : public AudioOutput {
public:
    void setMasterVolume(float) override {}
    void playOneShot(const std::string&, const Vec3&, float) override {}
    VoiceId startVoice(const std::string&, float, float, bool loop) override {
        ++next_;
        if (loop) looping_ = next_;
        return next_;
    }
    void updateVoice(VoiceId, float, float, bool) override {}
    void stopVoice(VoiceId) override {}
    // Without a device a one-shot voice is over at once; a loop plays on.
    bool voicePlaying(VoiceId voice) const override { return voice != 0 && voice == looping_; }

private:
    VoiceId next_ = 0;
    VoiceId looping_ = 0;
};

}  // namespace platform
