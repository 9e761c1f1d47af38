#pragma once
// The game's window with its OpenGL context. With SDL_VIDEODRIVER=offscreen it draws
// through EGL with no display; otherwise it is a real, resizable window.
#include <memory>
#include <string>

namespace platform {
class InputModel;
}  // namespace platform

namespace app {

struct WindowOptions {
    std::string title = "Stunt Run";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // An OpenGL ES 3.0 context, as a phone has, instead of desktop OpenGL 3.3 core.
    bool gles = false;
    // A window no one can see is only for runs that write a picture or figures and
    // end (a screenshot, a benchmark); SDL_VIDEODRIVER=offscreen always asks for one.
    bool allowOffscreen = false;
    // Bits of the window's own depth buffer. The renderer draws the scene into a target
    // of its own whenever the window's depth is coarser than 24 bits, so a window that
    // only ever shows that target and the UI (which tests no depth) can do with less.
    int depthBits = 24;
};

// What happened to the window since the last poll, beyond input.
struct WindowEvents {
    bool quit = false;       // closed by the player or the system
    bool suspended = false;  // minimised or lost focus this poll
    bool resumed = false;    // back from that
    bool resized = false;
    bool screenshot = false;  // F12
};

class Window {
public:
    // Null with `error` set when there is no display (and no invisible window was asked
    // for) or no OpenGL 3.3 context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();

    // Feeds devices into `input` and reports what happened to the window.
    WindowEvents poll(platform::InputModel& input);
    // Drawable size in pixels.
    int width() const;
    int height() const;
    bool minimized() const;
    void toggleFullscreen();
    void swap();
    // The window opens hidden, so the player never looks at an empty one while the
    // game starts; this shows it, once the first frame is drawn.
    void show();
    // Waits for the next event (a minimised window draws nothing).
    void waitEvent(int timeoutMs);
    // The GL driver's name, for the log.
    std::string rendererName() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
