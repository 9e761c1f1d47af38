#include "platform/core/application.h"

#include "platform/core/trace.h"

namespace platform {

bool isOpenableUrl(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    // No user part: "https://store.example@evil" would not go where it reads.
    return !host.empty() && host.find('@') == std::string_view::npos && host.front() != '.' && host.front() != ':';
}

bool Application::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        trace_.emit("url", {{"url", url}, {"refused", true}});
        return false;
    }
    const bool opened = urlOpener_ && urlOpener_(url);
    trace_.emit("url", {{"url", url}, {"opened", opened}});
    return opened;
}

void Application::setTargetFrameRate(int fps) {
    if (fps == targetFrameRate_) return;
    targetFrameRate_ = fps;
    trace_.emit("framerate", {{"value", fps}});
}

void Application::setSleepTimeout(SleepTimeout timeout) {
    if (timeout == sleepTimeout_) return;
    sleepTimeout_ = timeout;
    trace_.emit("sleep", {{"value", timeout == SleepTimeout::NeverSleep ? "never" : "system"}});
}

void Application::setAsyncUploadBufferSize(int megabytes) {
    if (megabytes == uploadBuffer_) return;
    uploadBuffer_ = megabytes;
    trace_.emit("upload", {{"buffer", uploadBuffer_}, {"slice", uploadTimeSlice_}});
}

void Application::setAsyncUploadTimeSlice(int milliseconds) {
    if (milliseconds == uploadTimeSlice_) return;
    uploadTimeSlice_ = milliseconds;
    trace_.emit("upload", {{"buffer", uploadBuffer_}, {"slice", uploadTimeSlice_}});
}

}  // namespace platform
