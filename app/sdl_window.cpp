// The SDL side of the window: the only app file that includes SDL.
#include <SDL.h>
#include <fmt/format.h>

#ifdef __linux__
#include <dlfcn.h>
#include <link.h>
#endif

#include <cstring>

#include "app/window.h"
#include "platform/input/input_model.h"
#include "platform/input/sdl_input.h"

namespace app {

namespace {

// Keeps the GL driver's libraries loaded until the process ends. Drivers keep a few
// buffers for the life of the process; unloaded, those show up as leaks of an
// unknown module that no suppression can name, and some drivers do not survive being
// loaded a second time.
void pinGlDriver() {
#ifdef __linux__
    // Walks every library now loaded into the process and reopens those whose path looks like a GL
    // driver's. It finds only what is already loaded, so open() calls it once the context exists
    // and the driver has been brought in.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            // The main program is listed with an empty name, which is skipped. RTLD_NOLOAD makes
            // dlopen touch only a library that is already in memory, and RTLD_NODELETE marks it to
            // stay there, so the returned handle need not be kept.
            if (name && *name &&
                (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL") || std::strstr(name, "libGL") ||
                 std::strstr(name, "gallium") || std::strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero carries on with the next library; any other value would end the walk at the
            // first one.
            return 0;
        },
        nullptr);
#endif
}

}  // namespace

// Holds all that SDL gave the window, plus the last known minimised and focus state, which poll()
// compares with new events to report changes only. open() fills it step by step, so a member may
// still be null when it is destroyed.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<platform::SdlInput> input;
    bool minimized = false;
    bool focused = true;

    // The order matters. The input object goes first, while SDL still runs; left to the member's
    // own destruction it would outlive SDL_Quit. The context goes before the window it was made
    // for, and SDL_Quit comes last.
    ~Impl() {
        input.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Starts SDL, then the window, the context and the input, in that order. A failure before Impl
// exists must call SDL_Quit itself; after that, returning null is enough, because the destructor
// of Impl releases whatever was made so far.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    // The mouse stands in for a finger where there is no touch screen; SDL's own echo
    // would double it.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("cannot start the video system: {}", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    // With no display SDL falls back to a window no one sees, and the game would run
    // there unseen for ever: only a run that asked for it gets one.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The variable is searched for the word rather than compared with it, so a list such as
    // "x11,offscreen" also counts as asking.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0 && !options.allowOffscreen &&
        !(asked && std::strstr(asked, "offscreen"))) {
        error =
            "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); run it under a virtual "
            "display (xvfb-run -a build/stuntrun play), or set SDL_VIDEODRIVER=offscreen for a run no one sees";
        SDL_Quit();
        return nullptr;
    }
    // Optional devices: the game runs without them.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_SENSOR);

    auto impl = std::make_unique<Impl>();
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both. The result is ES 3.0 or core 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depthBits);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // High DPI lets the drawable have more pixels than the window has units, which is why width()
    // and height() ask for the drawable size and poll() works out a scale. The window stays hidden
    // until show().
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
    if (!impl->window) {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = fmt::format("cannot create an {} context: {}", options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3",
                            SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    pinGlDriver();
    // The loop paces itself; a swap interval does not pace every driver anyway.
    SDL_GL_SetSwapInterval(0);
    // Made last, so a Window that open() returns has its input object; poll() uses it without a
    // check.
    impl->input = std::make_unique<platform::SdlInput>();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not in the header, because destroying the unique_ptr needs the full definition
// of Impl.
Window::~Window() = default;

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

bool Window::minimized() const { return impl_->minimized; }

void Window::toggleFullscreen() {
    // The desktop flag contains the plain fullscreen bit as well, so either kind of fullscreen
    // counts as full and is switched back to a window.
    const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

void Window::show() {
    // Does nothing once the window is visible, so it can be called after every frame.
    if (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(impl_->window);
}

// With a null event SDL leaves what arrived in the queue, so the next poll() still receives it.
void Window::waitEvent(int timeoutMs) { SDL_WaitEventTimeout(nullptr, timeoutMs); }

// Gives the name of SDL's current video driver, such as x11, or a question mark when none is
// running.
std::string Window::rendererName() const { return SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?"; }

// Empties SDL's queue, keeps window events for the caller and hands the rest to the input object.
// The flags start false on each call and add up over the events, so one poll can report both
// suspended and resumed when focus is lost and regained between two calls.
WindowEvents Window::poll(platform::InputModel& input) {
    WindowEvents out;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    // Drawable pixels per window unit: a window 1280 wide with a drawable of 2560 gives 2. A width
    // of zero gives 1 instead of a division by zero. It is measured once, before the loop, and
    // used for all events of this poll.
    const float scale = ww > 0 ? static_cast<float>(width()) / static_cast<float>(ww) : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                out.suspended = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                out.resumed = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.quit = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        impl_->minimized = true;
                        out.suspended = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        // Restored and maximised also arrive for a window that was never
                        // minimised; only a return from minimised counts as resumed, though both
                        // report a resize.
                        if (impl_->minimized) out.resumed = true;
                        impl_->minimized = false;
                        out.resized = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (impl_->focused) out.suspended = true;
                        impl_->focused = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!impl_->focused) out.resumed = true;
                        impl_->focused = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        out.resized = true;
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        impl_->input->handle(e, input, ww, wh, scale);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                // Key repeats are left out, or holding the keys would flip the mode back and
                // forth. The same goes for F12 below, where a held key would ask for a picture
                // again and again. These repeats go on to the input object like other keys.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                    toggleFullscreen();
                    // Set at once, so the caller learns of the new size in this poll even if SDL's
                    // own size event comes later.
                    out.resized = true;
                    break;
                }
                if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) {
                    out.screenshot = true;
                    break;
                }
                impl_->input->handle(e, input, ww, wh, scale);
                break;
            default:
                impl_->input->handle(e, input, ww, wh, scale);
                break;
        }
    }
    // Runs once per call, after the queued events were handed over, and also when there were none.
    impl_->input->poll(input);
    return out;
}

}  // namespace app
