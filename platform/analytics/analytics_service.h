#pragma once
// The usage-analytics service: custom events by name and the standard level and
// tutorial events. There is no network; each event is appended as one JSON line to
// analytics.jsonl in the preference folder (kept in memory when the run has none) and
// shown on the trace as an `analytics` event. One per run:
// engine.services().get<AnalyticsService>().
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Log;
class Trace;
}  // namespace platform

namespace platform::analytics {

inline constexpr const char* kLogFileName = "analytics.jsonl";

struct AnalyticsEvent {
    std::string name;
    nlohmann::json params = nlohmann::json::object();
};

class AnalyticsService {
public:
    // Where events go: `folder` empty keeps them in memory only.
    void open(const std::filesystem::path& folder, const Trace* trace, const Log* log);

    void customEvent(std::string_view name);
    void levelStart(int levelIndex);
    void levelComplete(int levelIndex);
    void levelFail(int levelIndex);
    void tutorialStart();
    void tutorialSkip();
    void tutorialComplete();
    void tutorialStep(int stepIndex);

    // Every event of this run, oldest first.
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // The log file, empty when events stay in memory.
    const std::filesystem::path& file() const { return file_; }

private:
    void send(std::string_view name, nlohmann::json params);

    std::filesystem::path file_;
    const Trace* trace_ = nullptr;
    const Log* log_ = nullptr;
    bool writeFailed_ = false;
    std::uint64_t sequence_ = 0;
    std::vector<AnalyticsEvent> events_;
};

}  // namespace platform::analytics
