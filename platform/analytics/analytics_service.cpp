/*
 * Turns each analytics call into a named event with JSON parameters and passes it to send(), which
 * stores it in memory, then mirrors it to the trace, then appends it to the log file. Until open()
 * is called there is neither trace nor file, so events only collect in memory.
 */
#include "platform/analytics/analytics_service.h"

#include <fstream>

#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace platform::analytics {

// Clears an earlier write failure, so the file is tried again, but keeps the events and the
// sequence count. Trace and log are not owned and must outlive their use here.
void AnalyticsService::open(const std::filesystem::path& folder, const Trace* trace, const Log* log) {
    trace_ = trace;
    log_ = log;
    writeFailed_ = false;
    file_ = folder.empty() ? std::filesystem::path() : folder / kLogFileName;
}

void AnalyticsService::customEvent(std::string_view name) { send(name, nlohmann::json::object()); }
void AnalyticsService::levelStart(int levelIndex) { send("level_start", {{"level_index", levelIndex}}); }
void AnalyticsService::levelComplete(int levelIndex) { send("level_complete", {{"level_index", levelIndex}}); }
void AnalyticsService::levelFail(int levelIndex) { send("level_fail", {{"level_index", levelIndex}}); }
void AnalyticsService::tutorialStart() { send("tutorial_start", nlohmann::json::object()); }
void AnalyticsService::tutorialSkip() { send("tutorial_skip", nlohmann::json::object()); }
void AnalyticsService::tutorialComplete() { send("tutorial_complete", nlohmann::json::object()); }
void AnalyticsService::tutorialStep(int stepIndex) { send("tutorial_step", {{"step_index", stepIndex}}); }

void AnalyticsService::send(std::string_view name, nlohmann::json params) {
    events_.push_back({std::string(name), params});
    if (trace_) {
        // A copy, since the file line below still needs the parameters. The name joins them at the
        // same level and would replace a parameter called "name".
        nlohmann::json fields = params;
        fields["name"] = name;
        trace_->emit("analytics", std::move(fields));
    }
    // Fire and forget: a log that cannot be written is reported once and the game
    // goes on with its events in memory.
    if (file_.empty() || writeFailed_) return;
    // Numbers start at 1 and are spent only on events that reach this point.
    nlohmann::json line = {{"seq", ++sequence_}, {"name", name}, {"params", std::move(params)}};
    // Only keeps create_directories from throwing; a missing folder shows up as a failed stream
    // below.
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::app);
    // Invalid UTF-8 is replaced; by default dump() would throw on it.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    // Checked after the flush, as a buffered write may fail only then.
    if (!out) {
        writeFailed_ = true;
        if (log_) log_->warn("{}: cannot append analytics events; keeping them in memory", file_.string());
    }
}

}  // namespace platform::analytics
