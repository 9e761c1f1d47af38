#include "platform/core/application.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/trace.h"

namespace platform {

namespace {

// Our links are a few dozen characters; anything near this is not one of them, and a
// system handler given a huge address may cut it where it reads differently.
constexpr std::size_t kMaxUrlLength = 2000;
// A refused address is traced only this far, so a scene value cannot flood the trace.
constexpr std::size_t kTracedUrlLength = 200;

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Browsers read a host whose last label is a number (decimal, or hexadecimal after
// "0x") as an IPv4 address, however the labels before it are written.
bool isNumberLabel(std::string_view label) {
    if (label.size() > 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
        return label.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    }
    return label.find_first_not_of("0123456789") == std::string_view::npos;
}

// A public name in plain ASCII letters, digits and hyphens, dot-separated: no user part,
// port, IP address or look-alike letters from another script, and nothing that names
// this machine or the local network.
bool isPublicHostName(std::string_view host) {
    if (host.find('.') == std::string_view::npos) return false;
    std::string_view label;
    for (std::size_t start = 0; start <= host.size();) {
        const std::size_t end = std::min(host.find('.', start), host.size());
        label = host.substr(start, end - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (const char c : label) {
            if (!isHostCharacter(c)) return false;
        }
        start = end + 1;
    }
    return !isNumberLabel(label) && !equalsIgnoringCase(label, "localhost");
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() > kMaxUrlLength || url.substr(0, kScheme.size()) != kScheme) return false;
    // Our links are plain ASCII, so refusing every other byte keeps out look-alike
    // letters and the direction marks that make an address read backwards; a browser
    // reads a backslash as a slash, which would end the host where we do not see it.
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7f || ch == '\\') return false;
    }
    const std::string_view rest = url.substr(kScheme.size());
    return isPublicHostName(rest.substr(0, rest.find_first_of("/?#")));
}

bool Application::openURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        nlohmann::json fields = {{"url", url}, {"refused", true}};
        if (url.size() > kTracedUrlLength) {
            // Cut on a character boundary, so the traced part stays valid text.
            std::size_t cut = kTracedUrlLength;
            while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xc0) == 0x80) --cut;
            fields["url"] = url.substr(0, cut);
            fields["length"] = url.size();
        }
        trace_.emit("url", std::move(fields));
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
