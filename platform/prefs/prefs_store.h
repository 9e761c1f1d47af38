#pragma once
// The persisted preferences: typed values (32-bit integer, 32-bit float, text) under
// case-sensitive keys. Writes stay in memory until an explicit save or a flush at
// suspension or quit. Reading a key with another type than it holds gives the default.
//
// On disk: the file, and beside it the previous generation (the file as it was before
// the last write), so a file damaged after it was written costs at most the last save.
// Each file carries a check of its contents; one game at a time holds the folder's lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Log;
class Trace;

class PrefsStore {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;

    // A store that lives only in memory (tests, tools).
    PrefsStore() = default;
    // A store kept in `file`. A damaged file is set aside and the previous generation
    // read instead (else the store starts empty); a file this game cannot read, or one
    // written by a newer game, is left alone and never saved over.
    PrefsStore(std::filesystem::path file, const Log* log);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    void setTrace(const Trace* trace) { trace_ = trace; }
    void setLog(const Log* log) { log_ = log; }

    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    // False, with a warning and the old value kept, for what the file could not hold:
    // a key or text that is not UTF-8, a float that is not finite.
    bool setInt(std::string_view key, std::int32_t value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;

    // The game's explicit save. False when the disk refused it (the old file stays).
    bool save();
    // The platform's flush as the application is suspended or closed.
    bool flush(std::string_view reason);

    const Values& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }
    // The previous generation beside the file.
    std::filesystem::path previousFile() const;
    // Where a damaged file was set aside, when one was.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    // True when the values came from the previous generation.
    bool recovered() const { return recovered_; }
    // Why this store never writes its file (empty when it does).
    const std::string& refusal() const { return refusal_; }

    // The file's text for the current values.
    std::string serialize() const;

    // What a file's text holds.
    struct Reading {
        enum class Kind { Good, Damaged, Newer } kind = Kind::Damaged;
        Values values;
        // Good: the values that were left out, each "KEY: why"; the others still count.
        std::vector<std::string> dropped;
        // Damaged: what is wrong. Newer: the format it names.
        std::string error;
        long long version = 0;
    };
    static Reading read(std::string_view text);
    // Values from a file's text; nullopt with `error` set when it is not one of ours.
    static std::optional<Values> parse(std::string_view text, std::string& error);

    // The format this game writes.
    static constexpr int kFormatVersion = 2;

private:
    bool set(std::string_view key, Value value);
    bool refuse(std::string_view key, std::string_view why) const;
    bool write();
    bool lock();
    void removeLeftovers() const;
    void load();
    std::string moveAside();

    std::filesystem::path file_;
    const Log* log_ = nullptr;
    const Trace* trace_ = nullptr;
    Values values_;
    std::optional<std::filesystem::path> setAside_;
    bool recovered_ = false;
    // The file on disk is one this store read whole or wrote, so it may become the
    // previous generation at the next write.
    bool fileIsGood_ = false;
    int lockFd_ = -1;
    // Another game holds the folder's lock.
    bool busy_ = false;
    std::string refusal_;
};

}  // namespace platform
