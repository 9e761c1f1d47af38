// The store reader on any bytes: it never crashes, and whatever it reads as good comes
// back the same after a save and a second read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/prefs/prefs_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::PrefsStore;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PrefsStore::Reading first = PrefsStore::read(text);
    if (first.kind != PrefsStore::Reading::Kind::Good) return 0;
    PrefsStore store;
    for (const auto& [key, value] : first.values) {
        const bool taken = std::visit(
            [&, k = std::string_view(key)](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>)
                    return store.setInt(k, v);
                else if constexpr (std::is_same_v<T, float>)
                    return store.setFloat(k, v);
                else
                    return store.setString(k, v);
            },
            value);
        if (!taken) std::abort();  // a value the reader let in but the store refuses
    }
    PrefsStore::Reading second = PrefsStore::read(store.serialize());
    if (second.kind != PrefsStore::Reading::Kind::Good || !second.dropped.empty() || second.values != first.values)
        std::abort();
    return 0;
}
