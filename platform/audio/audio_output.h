#pragma once
// Where sound goes. The null output plays nothing and never waits, so headless runs
// and CI need no audio device; the OpenAL output arrives with the window.
#include <cstdint>
#include <set>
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
    // Puts a voice in the world, heard from the listener like a one-shot; a voice never
    // placed sounds next to the listener (music).
    virtual void placeVoice(VoiceId, const Vec3&) {}
};

class NullAudioOutput final : public AudioOutput {
public:
    void setMasterVolume(float) override {}
    void playOneShot(const std::string&, const Vec3&, float) override {}
    VoiceId startVoice(const std::string&, float, float, bool loop) override {
        ++next_;
        if (loop) looping_.insert(next_);
        return next_;
    }
    void updateVoice(VoiceId, float, float, bool) override {}
    void stopVoice(VoiceId voice) override { looping_.erase(voice); }
    // Without a device a one-shot voice is over at once; a loop plays on until stopped.
    bool voicePlaying(VoiceId voice) const override { return looping_.count(voice) > 0; }

private:
    VoiceId next_ = 0;
    std::set<VoiceId> looping_;
};

}  // namespace platform
