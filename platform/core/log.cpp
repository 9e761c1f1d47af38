/*
 * Sends each message to the trace, when one is set, and then to spdlog if its level reaches the
 * print level.
 */
#include "platform/core/log.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/core/trace.h"

namespace platform {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, const std::string& message) const {
    if (trace_) trace_->emit("log", {{"level", logLevelName(level)}, {"message", message}});
    // Relies on the enum's order: with the default Warning, an Info line has already reached the
    // trace and stops here.
    if (level < printLevel_) return;
    switch (level) {
        case LogLevel::Info:
            spdlog::info("{}", message);
            break;
        case LogLevel::Warning:
            spdlog::warn("{}", message);
            break;
        case LogLevel::Error:
            spdlog::error("{}", message);
            break;
    }
}

}  // namespace platform
