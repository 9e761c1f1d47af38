#pragma once
// The game's sound: one-shot clips at a world position, audio sources on objects, and
// the master volume in [0, 1]. Every one-shot, every change of the master volume and
// every start, stop and volume change of a source is written to the trace.
#include <memory>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/core/class_info.h"
#include "platform/core/component.h"

namespace platform {

class Trace;

class SoundPlayer {
public:
    explicit SoundPlayer(const Trace& trace);

    void setOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() { return *output_; }

    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);

    void playClipAtPoint(const std::string& clip, const Vec3& position, float volume);

private:
    const Trace& trace_;
    std::unique_ptr<AudioOutput> output_;
    float masterVolume_ = 1.0f;
};

// An audio source on an object: a clip with a volume, a pitch and a loop switch.
class AudioSource : public Component {
    STUNT_COMPONENT(AudioSource)
public:
    static void describe(ClassBuilder<AudioSource>& c);

    std::string clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void play();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);
    void setPitch(float p);

    void onEnabled() override;
    void onDisabled() override;

private:
    // A `source` trace event: what the source does, with its clip and volume.
    void traceAction(const char* action) const;
    VoiceId voice_ = 0;
};

}  // namespace platform
