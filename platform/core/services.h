#pragma once
// Objects one per run that outlive every scene: the shared vehicle settings, the touch
// dispatcher. Each is made on first request and lives as long as the engine.
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace platform {

class Services {
public:
    template <class T>
    T& get() {
        auto& slot = slots_[std::type_index(typeid(T))];
        if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* find() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // Empties every service (the application quits).
    void clear() { slots_.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace platform
