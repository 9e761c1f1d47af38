#include "platform/core/trace.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/game_clock.h"
#include "platform/core/text.h"

namespace platform {

void Trace::emit(std::string_view event) const {
    if (sink_) emit(event, nlohmann::json::object());
}

void Trace::emit(std::string_view event, nlohmann::json fields) const {
    if (!sink_) return;
    nlohmann::json line = nlohmann::json::object();
    line["frame"] = clock_ ? clock_->frameCount() : 0;
    // Rounded to the microsecond: the sum of frame deltas carries float dust.
    line["t"] = clock_ ? std::round(clock_->unscaledTime() * 1e6) / 1e6 : 0.0;
    line["event"] = event;
    // A line is written by a recursive dump: nothing from a file may make it deeper.
    if (!jsonWithinNesting(fields))
        fields = {{"refused", fmt::format("its fields nest deeper than {}", kMaxJsonNesting)}};
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    }
    sink_(line);
}

}  // namespace platform
