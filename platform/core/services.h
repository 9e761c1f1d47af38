#pragma once
// Objects one per run that outlive every scene: the player's input, the sound player,
// the store, the shared vehicle settings, the touch dispatcher. The app puts in the
// ones that need arguments (`emplace`) or live elsewhere (`provide`); the others are
// made on first request. Each lives as long as the engine.
#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class Services {
public:
    template <class T>
    T& get() {
        // Components ask for their services every frame: a run-wide number per type
        // finds it in a list, without hashing the type's name.
        const std::size_t id = idOf<T>();
        if (id < fast_.size() && fast_[id]) return *static_cast<T*>(fast_[id]);
        auto& slot = slots_[std::type_index(typeid(T))];
        if (!slot) {
            if constexpr (std::is_default_constructible_v<T>)
                slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
            else
                throw std::logic_error(std::string("no service of type ") + typeid(T).name() + " was provided");
        }
        remember(id, slot.get());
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
        remember(idOf<T>(), slot.get());
        return *static_cast<T*>(slot.get());
    }
    // A service that lives elsewhere (the store the app opened): reached here, never freed here.
    template <class T>
    T& provide(T& external) {
        slots_[std::type_index(typeid(T))] = std::shared_ptr<void>(&external, [](void*) {});
        remember(idOf<T>(), &external);
        return external;
    }
    // Empties every service (the engine goes).
    void clear() {
        fast_.clear();
        slots_.clear();
    }

private:
    static std::size_t nextId() {
        static std::atomic<std::size_t> next{0};
        return next++;
    }
    template <class T>
    static std::size_t idOf() {
        static const std::size_t id = nextId();
        return id;
    }
    void remember(std::size_t id, void* service) {
        if (id >= fast_.size()) fast_.resize(id + 1, nullptr);
        fast_[id] = service;
    }

    std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;  // owns them
    std::vector<void*> fast_;                                           // by idOf<T>()
};

}  // namespace platform
