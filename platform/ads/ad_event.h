#pragma once
// An SDK event the game subscribes to and unsubscribes from, as the ad SDKs' own
// events work. Raising copies the subscriber list, so a handler may unsubscribe, or
// destroy the ad that raised it, while the event runs.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform::ads {

template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(const void* sender, const Args&)>;
    using Id = std::uint64_t;

    Id subscribe(Handler handler) {
        subscribers_.push_back({next_, std::move(handler)});
        return next_++;
    }
    void unsubscribe(Id id) {
        std::erase_if(subscribers_, [id](const Entry& e) { return e.id == id; });
    }
    void raise(const void* sender, const Args& args) const {
        auto copy = subscribers_;
        for (auto& e : copy) e.handler(sender, args);
    }
    std::size_t subscriberCount() const { return subscribers_.size(); }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    std::vector<Entry> subscribers_;
    Id next_ = 1;
};

}  // namespace platform::ads
