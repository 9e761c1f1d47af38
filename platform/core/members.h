#pragma once
// The components of one kind that a system owns, kept from the engine's registration
// calls (System::onComponentAdded / onComponentRemoved). They stay in frame order
// (execution order, then order of arrival), so a system that walks its members visits
// them exactly as a walk over every component in the world would.
#include <algorithm>
#include <vector>

#include "platform/core/component.h"

namespace platform {

template <class T>
class Members {
public:
    // Keeps `c` when it is a T; says whether it was.
    bool add(Component& c) {
        T* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        const auto at = place(t);
        if (at == list_.end() || *at != t) list_.insert(at, t);
        return true;
    }
    // Drops `c`; says whether it was a member.
    bool remove(Component& c) {
        T* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        const auto at = place(t);
        if (at == list_.end() || *at != t) return false;
        list_.erase(at);
        return true;
    }
    bool contains(Component& c) {
        T* t = dynamic_cast<T*>(&c);
        if (!t) return false;
        const auto at = place(t);
        return at != list_.end() && *at == t;
    }
    void clear() { list_.clear(); }

    // Every member, running or not, in frame order.
    const std::vector<T*>& all() const { return list_; }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }

    // The first member that runs (enabled on an active object), or null.
    T* firstRunning() const {
        for (T* t : list_)
            if (t->isActiveAndEnabled()) return t;
        return nullptr;
    }

private:
    // Every component has a place of its own in frame order, so a member is found by
    // halving, and a scene of thousands leaves without a search for each.
    typename std::vector<T*>::iterator place(T* t) {
        return std::lower_bound(list_.begin(), list_.end(), t,
                                [](const T* a, const T* b) { return Component::runsBefore(*a, *b); });
    }

    std::vector<T*> list_;
};

}  // namespace platform
