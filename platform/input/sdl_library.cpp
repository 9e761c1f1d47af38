// SDL is opened the first time the game asks it for something (a window, the input
// devices, a link to open), not when the process starts: a headless run never needs it,
// and loading it with the libraries it brings (X11, Wayland, the sound servers) is a
// third of such a run's start. Each function the game calls is defined here once and
// forwards to the library's own, found on its first call;
// a new SDL call gets its line here (the link names the one missing).
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The first caller opens the library and later callers get the same handle, since a function-local
// static is initialised once, even with several threads calling. A failed open ends the process
// here, so callers need no null check.
void* sdlLibrary() {
    static void* const library = [] {
        // Global, as if the process had been linked against it.
        void* handle = dlopen(STUNT_SDL_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        // dlopen reports failure with a null handle, and dlerror then holds the reason, for
        // example a library file that was not found.
        if (!handle) {
            std::fprintf(stderr, "stuntrun: cannot open %s: %s\n", STUNT_SDL_LIBRARY, dlerror());
            std::exit(1);
        }
        // The handle is never closed in this file, so the function pointers cached by the
        // forwarders below stay valid until the process ends.
        return handle;
    }();
    return library;
}

// Finds one SDL function by name and returns it typed. Fn is a function type, not a pointer type,
// so decltype of the SDL declaration can be passed as it is and the result is Fn*.
template <class Fn>
Fn* sdlFunction(const char* name) {
    // The lookup goes through the library's own handle, not the global scope: the forwarders below
    // carry the same names, and finding one of those would make it call itself forever.
    void* fn = dlsym(sdlLibrary(), name);
    // A name the library lacks stops the process on the first call of that function, not at
    // start-up, so a forwarder that is rarely reached shows the problem late.
    if (!fn) {
        std::fprintf(stderr, "stuntrun: %s has no %s\n", STUNT_SDL_LIBRARY, name);
        std::exit(1);
    }
    // dlsym returns an untyped pointer. Nothing checks the cast, so the string and the type given
    // by the caller must name the same function.
    return reinterpret_cast<Fn*>(fn);
}

}  // namespace

// The pattern for all forwarders below: the signature repeats the declaration in SDL.h, which also
// gives the definition its C linkage, and decltype takes the pointer's type from that declaration.
// The static is filled on the first call; later calls cost a check of its guard and an indirect
// call. The function name stands in three places in each body, and the string is the one the
// compiler cannot check.
SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static auto* const real = sdlFunction<decltype(SDL_CreateWindow)>("SDL_CreateWindow");
    return real(title, x, y, w, h, flags);
}

void SDLCALL SDL_DestroyWindow(SDL_Window* window) {
    static auto* const real = sdlFunction<decltype(SDL_DestroyWindow)>("SDL_DestroyWindow");
    real(window);
}

SDL_GLContext SDLCALL SDL_GL_CreateContext(SDL_Window* window) {
    static auto* const real = sdlFunction<decltype(SDL_GL_CreateContext)>("SDL_GL_CreateContext");
    return real(window);
}

void SDLCALL SDL_GL_DeleteContext(SDL_GLContext context) {
    static auto* const real = sdlFunction<decltype(SDL_GL_DeleteContext)>("SDL_GL_DeleteContext");
    real(context);
}

// The out pointers go through untouched, so the library itself writes the caller's variables.
void SDLCALL SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    static auto* const real = sdlFunction<decltype(SDL_GL_GetDrawableSize)>("SDL_GL_GetDrawableSize");
    real(window, w, h);
}

int SDLCALL SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    static auto* const real = sdlFunction<decltype(SDL_GL_MakeCurrent)>("SDL_GL_MakeCurrent");
    return real(window, context);
}

int SDLCALL SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    static auto* const real = sdlFunction<decltype(SDL_GL_SetAttribute)>("SDL_GL_SetAttribute");
    return real(attr, value);
}

int SDLCALL SDL_GL_SetSwapInterval(int interval) {
    static auto* const real = sdlFunction<decltype(SDL_GL_SetSwapInterval)>("SDL_GL_SetSwapInterval");
    return real(interval);
}

void SDLCALL SDL_GL_SwapWindow(SDL_Window* window) {
    static auto* const real = sdlFunction<decltype(SDL_GL_SwapWindow)>("SDL_GL_SwapWindow");
    real(window);
}

void SDLCALL SDL_GameControllerClose(SDL_GameController* gamecontroller) {
    static auto* const real = sdlFunction<decltype(SDL_GameControllerClose)>("SDL_GameControllerClose");
    real(gamecontroller);
}

SDL_Joystick* SDLCALL SDL_GameControllerGetJoystick(SDL_GameController* gamecontroller) {
    static auto* const real = sdlFunction<decltype(SDL_GameControllerGetJoystick)>("SDL_GameControllerGetJoystick");
    return real(gamecontroller);
}

SDL_GameController* SDLCALL SDL_GameControllerOpen(int joystick_index) {
    static auto* const real = sdlFunction<decltype(SDL_GameControllerOpen)>("SDL_GameControllerOpen");
    return real(joystick_index);
}

const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
    static auto* const real = sdlFunction<decltype(SDL_GetCurrentVideoDriver)>("SDL_GetCurrentVideoDriver");
    return real();
}

// The text belongs to SDL and must not be freed. Failures to open the library or find a function
// do not show up here; those go to stderr and end the process.
const char* SDLCALL SDL_GetError(void) {
    static auto* const real = sdlFunction<decltype(SDL_GetError)>("SDL_GetError");
    return real();
}

Uint32 SDLCALL SDL_GetMouseState(int* x, int* y) {
    static auto* const real = sdlFunction<decltype(SDL_GetMouseState)>("SDL_GetMouseState");
    return real(x, y);
}

Uint32 SDLCALL SDL_GetWindowFlags(SDL_Window* window) {
    static auto* const real = sdlFunction<decltype(SDL_GetWindowFlags)>("SDL_GetWindowFlags");
    return real(window);
}

void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    static auto* const real = sdlFunction<decltype(SDL_GetWindowSize)>("SDL_GetWindowSize");
    real(window, w, h);
}

// The return value covers SDL's own initialisation only. If the library cannot be opened, this
// call does not return at all.
int SDLCALL SDL_Init(Uint32 flags) {
    static auto* const real = sdlFunction<decltype(SDL_Init)>("SDL_Init");
    return real(flags);
}

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
    static auto* const real = sdlFunction<decltype(SDL_InitSubSystem)>("SDL_InitSubSystem");
    return real(flags);
}

// Takes a device index, which counts from 0 up to SDL_NumJoysticks() - 1, not the instance id that
// identifies a joystick in later events.
SDL_bool SDLCALL SDL_IsGameController(int joystick_index) {
    static auto* const real = sdlFunction<decltype(SDL_IsGameController)>("SDL_IsGameController");
    return real(joystick_index);
}

// Gives the instance id from a device index without opening the device; SDL_JoystickInstanceID
// below gives it for a joystick already open.
SDL_JoystickID SDLCALL SDL_JoystickGetDeviceInstanceID(int device_index) {
    static auto* const real = sdlFunction<decltype(SDL_JoystickGetDeviceInstanceID)>("SDL_JoystickGetDeviceInstanceID");
    return real(device_index);
}

SDL_JoystickID SDLCALL SDL_JoystickInstanceID(SDL_Joystick* joystick) {
    static auto* const real = sdlFunction<decltype(SDL_JoystickInstanceID)>("SDL_JoystickInstanceID");
    return real(joystick);
}

int SDLCALL SDL_NumJoysticks(void) {
    static auto* const real = sdlFunction<decltype(SDL_NumJoysticks)>("SDL_NumJoysticks");
    return real();
}

int SDLCALL SDL_NumSensors(void) {
    static auto* const real = sdlFunction<decltype(SDL_NumSensors)>("SDL_NumSensors");
    return real();
}

int SDLCALL SDL_OpenURL(const char* url) {
    static auto* const real = sdlFunction<decltype(SDL_OpenURL)>("SDL_OpenURL");
    return real(url);
}

// SDL returns 1 when it has filled in an event and 0 when the queue is empty, so a caller loops
// until 0.
int SDLCALL SDL_PollEvent(SDL_Event* event) {
    static auto* const real = sdlFunction<decltype(SDL_PollEvent)>("SDL_PollEvent");
    return real(event);
}

// Shuts SDL down but leaves the library loaded. When nothing has used SDL before, this call opens
// the library just to quit it, so a run that avoids SDL should not reach it.
void SDLCALL SDL_Quit(void) {
    static auto* const real = sdlFunction<decltype(SDL_Quit)>("SDL_Quit");
    real();
}

void SDLCALL SDL_SensorClose(SDL_Sensor* sensor) {
    static auto* const real = sdlFunction<decltype(SDL_SensorClose)>("SDL_SensorClose");
    real(sensor);
}

int SDLCALL SDL_SensorGetData(SDL_Sensor* sensor, float* data, int num_values) {
    static auto* const real = sdlFunction<decltype(SDL_SensorGetData)>("SDL_SensorGetData");
    return real(sensor, data, num_values);
}

SDL_SensorType SDLCALL SDL_SensorGetDeviceType(int device_index) {
    static auto* const real = sdlFunction<decltype(SDL_SensorGetDeviceType)>("SDL_SensorGetDeviceType");
    return real(device_index);
}

SDL_Sensor* SDLCALL SDL_SensorOpen(int device_index) {
    static auto* const real = sdlFunction<decltype(SDL_SensorOpen)>("SDL_SensorOpen");
    return real(device_index);
}

// Loads the library but does not initialise SDL, so hints can still be set ahead of SDL_Init.
SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    static auto* const real = sdlFunction<decltype(SDL_SetHint)>("SDL_SetHint");
    return real(name, value);
}

int SDLCALL SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    static auto* const real = sdlFunction<decltype(SDL_SetWindowFullscreen)>("SDL_SetWindowFullscreen");
    return real(window, flags);
}

void SDLCALL SDL_ShowWindow(SDL_Window* window) {
    static auto* const real = sdlFunction<decltype(SDL_ShowWindow)>("SDL_ShowWindow");
    real(window);
}

// Unlike SDL_PollEvent this may block, for up to `timeout` milliseconds, and returns 0 when no
// event came in that time.
int SDLCALL SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static auto* const real = sdlFunction<decltype(SDL_WaitEventTimeout)>("SDL_WaitEventTimeout");
    return real(event, timeout);
}

// Even reading an environment variable through this opens the library; std::getenv does not.
char* SDLCALL SDL_getenv(const char* name) {
    static auto* const real = sdlFunction<decltype(SDL_getenv)>("SDL_getenv");
    return real(name);
}
