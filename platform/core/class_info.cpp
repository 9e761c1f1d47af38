/*
 * Linear, case-sensitive searches of a class description by name; the first match wins, and the
 * result points into its vector.
 */
#include "platform/core/class_info.h"

namespace platform {

const HandlerInfo* ClassInfo::findHandler(std::string_view handler) const {
    for (const auto& h : handlers)
        if (h.name == handler) return &h;
    return nullptr;
}

const FieldInfo* ClassInfo::findField(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

}  // namespace platform
