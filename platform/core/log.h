#pragma once
// The platform log at information, warning and error level. Every line also goes to
// the trace, so a headless run shows what the game reported and when.
#include <fmt/format.h>

#include <string>

namespace platform {

class Trace;

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    explicit Log(const Trace* trace = nullptr) : trace_(trace) {}
    void setTrace(const Trace* trace) { trace_ = trace; }
    // Lines below this level still reach the trace but are not printed.
    void setPrintLevel(LogLevel level) { printLevel_ = level; }

    void write(LogLevel level, const std::string& message) const;

    template <class... Args>
    void info(fmt::format_string<Args...> f, Args&&... args) const {
        write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    void warn(fmt::format_string<Args...> f, Args&&... args) const {
        write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    void error(fmt::format_string<Args...> f, Args&&... args) const {
        write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }

private:
    const Trace* trace_ = nullptr;
    LogLevel printLevel_ = LogLevel::Warning;
};

const char* logLevelName(LogLevel level);

}  // namespace platform
