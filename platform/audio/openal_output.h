#pragma once
// Sound through OpenAL Soft. The game's clips are made by the synth when the output
// opens and kept as buffers; one-shots play at their world position, heard from the
// listener (the main camera); audio sources' voices play next to the listener unless
// they are placed in the world (the car's engine and tyres).
// The master volume is the listener's gain. Nothing here ever waits on a sound: a
// silent device still plays in real time, and the game's clock must not depend on it.
#include <memory>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/core/system.h"

namespace platform {

class Log;

class OpenAlOutput final : public AudioOutput {
public:
    // Opens the default device, or null with the reason in `error`.
    static std::unique_ptr<OpenAlOutput> open(const Log& log, std::string& error);
    ~OpenAlOutput() override;

    void setMasterVolume(float volume) override;
    void playOneShot(const std::string& clip, const Vec3& position, float volume) override;
    VoiceId startVoice(const std::string& clip, float volume, float pitch, bool loop) override;
    void updateVoice(VoiceId voice, float volume, float pitch, bool loop) override;
    void stopVoice(VoiceId voice) override;
    bool voicePlaying(VoiceId voice) const override;
    void placeVoice(VoiceId voice, const Vec3& position) override;

    // Where the player hears from, in the game's world space.
    void setListener(const Vec3& position, const Vec3& forward, const Vec3& up);
    float masterVolume() const;
    // Sources in use: one-shots still sounding and voices not yet stopped.
    std::size_t sourcesInUse() const;
    // The device's name, for the log.
    const std::string& deviceName() const;

private:
    struct Impl;
    explicit OpenAlOutput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The output a run uses: the null output when headless (no device is opened at all)
// or when no device opens, in which case one line says so.
std::unique_ptr<AudioOutput> makeAudioOutput(bool headless, const Log& log);

// Keeps the OpenAL listener on the main camera (the one the frame is drawn through),
// once per drawn frame.
class OpenAlListenerSystem final : public System {
public:
    void onDraw(Engine& engine) override;
};

}  // namespace platform
