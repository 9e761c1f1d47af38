#pragma once
// Application-level services the game asks of the platform: quitting, opening a link,
// the target frame rate, the screen-sleep setting, the asynchronous upload budget and
// the screen size. Each change is written to the trace.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Trace;

enum class SleepTimeout { SystemSetting, NeverSleep };

// Links the game may hand to the system: https addresses of at most 2,000 characters,
// all plain ASCII with no spaces, control characters or backslashes, whose host is a
// public name (letters, digits, hyphens and dots; no user part, port, IP address or
// localhost). A scene value can then never start a program, reach a local file or this
// machine's services, or show the player one address while opening another.
bool isOpenableUrl(std::string_view url);

class Application {
public:
    explicit Application(const Trace& trace) : trace_(trace) {}

    // The system's way to a page: true when the page opened.
    using UrlOpener = std::function<bool(const std::string&)>;

    // Whether the page opened, so the game can say when it did not. Refused links are
    // traced with "refused" (a long one cut, with its "length") and go no further; the
    // others are traced with "opened". A run without an opener (headless, scripted, a
    // screenshot or a benchmark) opens nothing.
    bool openURL(const std::string& url);
    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    // -1 is the platform default.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps);

    SleepTimeout sleepTimeout() const { return sleepTimeout_; }
    void setSleepTimeout(SleepTimeout timeout);

    int asyncUploadBufferSize() const { return uploadBuffer_; }
    int asyncUploadTimeSlice() const { return uploadTimeSlice_; }
    void setAsyncUploadBufferSize(int megabytes);
    void setAsyncUploadTimeSlice(int milliseconds);

    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

private:
    const Trace& trace_;
    UrlOpener urlOpener_;
    int targetFrameRate_ = -1;
    SleepTimeout sleepTimeout_ = SleepTimeout::SystemSetting;
    int uploadBuffer_ = 4;
    int uploadTimeSlice_ = 2;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
};

}  // namespace platform
