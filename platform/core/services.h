#pragma once
// Objects one per run that outlive every scene: the player's input, the sound player,
// the store, the shared vehicle settings, the touch dispatcher. The app puts in the
// ones that need arguments (`emplace`) or live elsewhere (`provide`); the others are
// made on first request. Each lives as long as the engine.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace platform {

class Services {
public:
    template <class T>
    T& get() {
        auto& slot = slots_[std::type_index(typeid(T))];
        if (!slot) {
            if constexpr (std::is_default_constructible_v<T>)
                slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
            else
                throw std::logic_error(std::string("no service of type ") + typeid(T).name() + " was provided");
        }
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* find() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    // Makes the service now, from `args`, in place of any earlier one.
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        auto made =
            std::shared_ptr<void>(new T(std::forward<Args>(args)...), [](void* p) { delete static_cast<T*>(p); });
        auto& slot = slots_[std::type_index(typeid(T))];
        slot = std::move(made);
        return *static_cast<T*>(slot.get());
    }
    // A service that lives elsewhere (the store the app opened): reached here, never freed here.
    template <class T>
    T& provide(T& external) {
        slots_[std::type_index(typeid(T))] = std::shared_ptr<void>(&external, [](void*) {});
        return external;
    }
    // Empties every service (the engine goes).
    void clear() { slots_.clear(); }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace platform
