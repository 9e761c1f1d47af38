#pragma once
// The persisted preferences: typed values (32-bit integer, 32-bit float, text) under
// case-sensitive keys. Writes stay in memory until an explicit save or a flush at
// suspension or quit. Reading a key with another type than it holds gives the default.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class Log;
class Trace;

class PrefsStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    // A store that lives only in memory (tests, tools).
    PrefsStore() = default;
    // A store kept in `file`; a damaged file is set aside and the store starts empty.
    PrefsStore(std::filesystem::path file, const Log* log);

    void setTrace(const Trace* trace) { trace_ = trace; }
    void setLog(const Log* log) { log_ = log; }

    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;

    // The game's explicit save. False when the disk refused it (the old file stays).
    bool save();
    // The platform's flush as the application is suspended or closed.
    bool flush(std::string_view reason);

    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was set aside, when one was.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

    // The file's text for the current values.
    std::string serialize() const;
    // Values from a file's text; nullopt with `error` set when it is not one of ours.
    static std::optional<std::map<std::string, Value, std::less<>>> parse(std::string_view text, std::string& error);

private:
    void set(std::string_view key, Value value);
    bool write();

    std::filesystem::path file_;
    const Log* log_ = nullptr;
    const Trace* trace_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> setAside_;
};

}  // namespace platform
