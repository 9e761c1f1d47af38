#pragma once
// The component classes a scene file may name, by class name.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/class_info.h"

namespace platform {

class ComponentRegistry {
public:
    template <class T>
    void add() {
        add(T::classInfo());
    }
    void add(const ClassInfo& info) { classes_[info.name] = &info; }
    const ClassInfo* find(std::string_view name) const {
        auto it = classes_.find(name);
        return it == classes_.end() ? nullptr : it->second;
    }
    const std::map<std::string, const ClassInfo*, std::less<>>& all() const { return classes_; }

private:
    std::map<std::string, const ClassInfo*, std::less<>> classes_;
};

// The classes of the platform itself (audio sources, UI, ...).
void registerPlatformComponents(ComponentRegistry& registry);

}  // namespace platform
