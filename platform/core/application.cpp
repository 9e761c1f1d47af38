#include "platform/core/application.h"

#include "platform/core/trace.h"

namespace platform {

void Application::openURL(const std::string& url) {
    trace_.emit("url", {{"url", url}});
    if (urlOpener_) urlOpener_(url);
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
