// OpenAL is opened the first time the game opens a sound device, not when the process
// starts: a headless run never plays a sound, and loading the library with the sound
// servers' libraries it brings slows every start. Each function the game calls is
// defined here once and forwards to the library's own, found on its first call;
// a new OpenAL call gets its line here (the link names the one missing).
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* openAlLibrary() {
    static void* const library = [] {
        void* handle = dlopen(STUNT_OPENAL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (!handle) std::fprintf(stderr, "stuntrun: cannot open %s: %s\n", STUNT_OPENAL_LIBRARY, dlerror());
        return handle;
    }();
    return library;
}

template <class Fn>
Fn* openAlFunction(const char* name) {
    void* library = openAlLibrary();
    if (!library) std::exit(1);
    void* fn = dlsym(library, name);
    if (!fn) {
        std::fprintf(stderr, "stuntrun: %s has no %s\n", STUNT_OPENAL_LIBRARY, name);
        std::exit(1);
    }
    return reinterpret_cast<Fn*>(fn);
}

}  // namespace

void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) {
    static auto* const real = openAlFunction<decltype(alBufferData)>("alBufferData");
    real(buffer, format, data, size, freq);
}

void AL_APIENTRY alDeleteBuffers(ALsizei n, const ALuint* buffers) {
    static auto* const real = openAlFunction<decltype(alDeleteBuffers)>("alDeleteBuffers");
    real(n, buffers);
}

void AL_APIENTRY alDeleteSources(ALsizei n, const ALuint* sources) {
    static auto* const real = openAlFunction<decltype(alDeleteSources)>("alDeleteSources");
    real(n, sources);
}

void AL_APIENTRY alDistanceModel(ALenum distanceModel) {
    static auto* const real = openAlFunction<decltype(alDistanceModel)>("alDistanceModel");
    real(distanceModel);
}

void AL_APIENTRY alGenBuffers(ALsizei n, ALuint* buffers) {
    static auto* const real = openAlFunction<decltype(alGenBuffers)>("alGenBuffers");
    real(n, buffers);
}

void AL_APIENTRY alGenSources(ALsizei n, ALuint* sources) {
    static auto* const real = openAlFunction<decltype(alGenSources)>("alGenSources");
    real(n, sources);
}

ALenum AL_APIENTRY alGetError(void) {
    static auto* const real = openAlFunction<decltype(alGetError)>("alGetError");
    return real();
}

void AL_APIENTRY alGetSourcei(ALuint source, ALenum param, ALint* value) {
    static auto* const real = openAlFunction<decltype(alGetSourcei)>("alGetSourcei");
    real(source, param, value);
}

void AL_APIENTRY alListenerf(ALenum param, ALfloat value) {
    static auto* const real = openAlFunction<decltype(alListenerf)>("alListenerf");
    real(param, value);
}

void AL_APIENTRY alListenerfv(ALenum param, const ALfloat* values) {
    static auto* const real = openAlFunction<decltype(alListenerfv)>("alListenerfv");
    real(param, values);
}

void AL_APIENTRY alSource3f(ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) {
    static auto* const real = openAlFunction<decltype(alSource3f)>("alSource3f");
    real(source, param, value1, value2, value3);
}

void AL_APIENTRY alSourcePlay(ALuint source) {
    static auto* const real = openAlFunction<decltype(alSourcePlay)>("alSourcePlay");
    real(source);
}

void AL_APIENTRY alSourceStop(ALuint source) {
    static auto* const real = openAlFunction<decltype(alSourceStop)>("alSourceStop");
    real(source);
}

void AL_APIENTRY alSourcef(ALuint source, ALenum param, ALfloat value) {
    static auto* const real = openAlFunction<decltype(alSourcef)>("alSourcef");
    real(source, param, value);
}

void AL_APIENTRY alSourcefv(ALuint source, ALenum param, const ALfloat* values) {
    static auto* const real = openAlFunction<decltype(alSourcefv)>("alSourcefv");
    real(source, param, values);
}

void AL_APIENTRY alSourcei(ALuint source, ALenum param, ALint value) {
    static auto* const real = openAlFunction<decltype(alSourcei)>("alSourcei");
    real(source, param, value);
}

ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice* device) {
    static auto* const real = openAlFunction<decltype(alcCloseDevice)>("alcCloseDevice");
    return real(device);
}

ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device, const ALCint* attrlist) {
    static auto* const real = openAlFunction<decltype(alcCreateContext)>("alcCreateContext");
    return real(device, attrlist);
}

void ALC_APIENTRY alcDestroyContext(ALCcontext* context) {
    static auto* const real = openAlFunction<decltype(alcDestroyContext)>("alcDestroyContext");
    real(context);
}

const ALCchar* ALC_APIENTRY alcGetString(ALCdevice* device, ALCenum param) {
    static auto* const real = openAlFunction<decltype(alcGetString)>("alcGetString");
    return real(device, param);
}

ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext* context) {
    static auto* const real = openAlFunction<decltype(alcMakeContextCurrent)>("alcMakeContextCurrent");
    return real(context);
}

ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* devicename) {
    // Without the library there is no device: the game plays on silent, as it does on a
    // machine without a sound card, and never makes another OpenAL call.
    if (!openAlLibrary()) return nullptr;
    static auto* const real = openAlFunction<decltype(alcOpenDevice)>("alcOpenDevice");
    return real(devicename);
}
