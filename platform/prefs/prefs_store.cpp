/*
 * Keeps typed values in memory and turns them into a checked JSON document and back. Construction
 * takes the folder's lock, clears leftover temporary files and loads, falling back to the previous
 * generation when the file is missing, damaged or unreadable. The setters screen out what JSON
 * cannot carry and change only the map; save and flush both end in write, which rebuilds the whole
 * document and hands it to writeFileDurably. Three members steer that step: refusal_ blocks
 * writing, lockFd_ tells whether the lock is held, and fileIsGood_ decides whether the file on
 * disk may replace the previous generation.
 */
#include "platform/prefs/prefs_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/checksum.h"
#include "platform/core/file_read.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/core/trace.h"
#include "platform/prefs/durable_file.h"

namespace platform {

namespace {
// Files written before they carried a check.
constexpr int kUncheckedVersion = 1;

using Json = nlohmann::json;
// With this handler dump puts U+FFFD in place of bytes that are not UTF-8; the default one would
// throw.
constexpr auto kReplace = Json::error_handler_t::replace;

// The type is the single key of an object, so 5 becomes {"int":5}, the shape readValue expects. A
// float widens to a double in the document and narrows back to the same float.
nlohmann::json toJson(const PrefsStore::Value& v) {
    if (auto* i = std::get_if<std::int32_t>(&v)) return {{"int", *i}};
    if (auto* f = std::get_if<float>(&v)) return {{"float", *f}};
    return {{"text", std::get<std::string>(v)}};
}

nlohmann::json plain(const PrefsStore::Value& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}

const char* typeName(const PrefsStore::Value& v) {
    if (std::holds_alternative<std::int32_t>(v)) return "int";
    if (std::holds_alternative<float>(v)) return "float";
    return "text";
}

// A key or text as a log line can carry it: bytes that are not UTF-8 as \xNN.
std::string printable(std::string_view s) {
    // Valid text passes unchanged. Otherwise every byte from 0x80 up is escaped, even those of
    // intact characters: bytes 61 c3 a9 ff come out as a\xc3\xa9\xff.
    if (isUtf8(s)) return std::string(s);
    std::string out;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else
            out += fmt::format("\\x{:02x}", c);
    }
    return out;
}

// The check covers the whole document but the check itself, in one canonical spelling,
// so a changed byte anywhere that matters (a digit, a key, the version) is noticed.
std::string checkOf(const Json& docWithoutCheck) {
    // nlohmann::json keeps object keys sorted and the compact dump ignores the file's spacing, so
    // a reordered or re-indented file still gives the same sum. It is padded to eight hex digits
    // because it is compared as text.
    return fmt::format("{:08x}", crc32(docWithoutCheck.dump(-1, ' ', false, kReplace)));
}

// Why a stored entry cannot be a value of the store, or empty when it can.
std::string readValue(const Json& entry, PrefsStore::Value& out) {
    // The size test guards begin() below, which has no entry to give on an empty object.
    if (!entry.is_object() || entry.size() != 1) return "not {type: value}";
    const auto first = entry.begin();
    const std::string& type = first.key();
    const Json& v = first.value();
    if (type == "int") {
        // The parser stores whole numbers without a minus sign as unsigned and negative ones as
        // signed, and is_number_integer is true for both, hence two branches. 2147483647 passes,
        // 2147483648 is turned away before the cast could wrap it, and 3.0 is no integer at all.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)) {
            out = static_cast<std::int32_t>(v.get<std::uint64_t>());
        } else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= INT32_MIN &&
                   v.get<std::int64_t>() <= INT32_MAX) {
            out = static_cast<std::int32_t>(v.get<std::int64_t>());
        } else {
            return fmt::format("{} is not a 32-bit whole number", v.dump(-1, ' ', false, kReplace));
        }
    } else if (type == "float") {
        if (!v.is_number()) return fmt::format("{} is not a number", v.dump(-1, ' ', false, kReplace));
        const double d = v.get<double>();
        // Tested as a double because converting an out-of-range value such as 1e39 to float is
        // undefined. A whole number such as 2 is accepted as a float too.
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            return fmt::format("{} is outside the range of a 32-bit float", v.dump(-1, ' ', false, kReplace));
        out = static_cast<float>(d);
    } else if (type == "text") {
        if (!v.is_string()) return fmt::format("{} is not a text", v.dump(-1, ' ', false, kReplace));
        out = v.get<std::string>();
    } else {
        return fmt::format("\"{}\" is not a type of int, float or text", type);
    }
    return {};
}

}  // namespace

PrefsStore::Reading PrefsStore::read(std::string_view text) {
    // The kind starts as Damaged, so an early return that sets only the error reports damage.
    Reading r;
    // Checked before reading: the check below writes the document out again, and that
    // recursion would end the game on a file nested tens of thousands deep.
    if (jsonTooDeepAt(text) != std::string_view::npos) {
        r.error = fmt::format("nested deeper than {}", kMaxJsonNesting);
        return r;
    }
    Json doc;
    try {
        // With exceptions off, a syntax error comes back as a discarded value, the same state the
        // catch produces, so one test covers both.
        doc = Json::parse(text, nullptr, false);
    } catch (const std::exception&) {  // a number beyond what a double holds
        doc = Json(Json::value_t::discarded);
    }
    if (doc.is_discarded()) {
        r.error = "not valid JSON";
        return r;
    }
    // The order matters: operator[] throws on an array and would insert a null for a missing key,
    // so it is used only after the first two tests pass.
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        r.error = "no \"values\" object";
        return r;
    }
    r.version = kUncheckedVersion;
    if (doc.contains("version")) {
        const Json& v = doc["version"];
        // Clamped so that a number above the signed 64-bit range cannot turn negative in the cast;
        // it still counts as newer. A version that is no whole number, such as 2.5 or a text,
        // becomes 0 and fails the test below.
        if (v.is_number_unsigned())
            r.version = v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                            ? INT32_MAX
                            : static_cast<long long>(v.get<std::uint64_t>());
        else if (v.is_number_integer())
            r.version = v.get<std::int64_t>();
        else
            r.version = 0;
        if (r.version < kUncheckedVersion) {
            r.error = "\"version\" is not a format number";
            return r;
        }
    }
    // Verified before the version is acted on, so a 2 damaged into a 7 reads as damage and not as
    // a newer game's file. Only format 1 may come without a check.
    if (doc.contains("check")) {
        // serialize computes the check before adding it, so it has to come out again here; a copy
        // is used because doc still supplies the stored one.
        Json rest = doc;
        rest.erase("check");
        if (!doc["check"].is_string() || doc["check"].get<std::string>() != checkOf(rest)) {
            r.error = "its contents do not match their check";
            return r;
        }
    } else if (r.version > kUncheckedVersion) {
        r.error = "it has no check";
        return r;
    }
    // For a newer file the error holds just the format number, which parse and load build into
    // their own messages, and the values are not read.
    if (r.version > kFormatVersion) {
        r.kind = Reading::Kind::Newer;
        r.error = std::to_string(r.version);
        return r;
    }
    for (auto& [key, entry] : doc["values"].items()) {
        Value value;
        if (std::string why = readValue(entry, value); !why.empty())
            r.dropped.push_back(fmt::format("values.{}: {}", key, why));
        else
            r.values[key] = std::move(value);
    }
    r.kind = Reading::Kind::Good;
    return r;
}

// Stricter than load: one dropped entry fails the whole text, and the first reason becomes the
// error.
std::optional<PrefsStore::Values> PrefsStore::parse(std::string_view text, std::string& error) {
    Reading r = read(text);
    switch (r.kind) {
        case Reading::Kind::Good:
            if (r.dropped.empty()) return std::move(r.values);
            error = r.dropped.front();
            return std::nullopt;
        case Reading::Kind::Newer:
            error = "written by a newer game (format " + r.error + ")";
            return std::nullopt;
        case Reading::Kind::Damaged:
            error = r.error;
            return std::nullopt;
    }
    return std::nullopt;
}

// The lock comes first: leftovers may be removed only while no other game writes here, and
// moveAside, called from load, needs busy_ settled. Loading goes ahead even without the lock.
PrefsStore::PrefsStore(std::filesystem::path file, const Log* log) : file_(std::move(file)), log_(log) {
    if (lock()) removeLeftovers();
    load();
}

PrefsStore::~PrefsStore() {
    if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the lock
}

std::filesystem::path PrefsStore::previousFile() const {
    return file_.empty() ? file_ : std::filesystem::path(file_.string() + ".previous");
}

// Tries the lock without waiting. It sits on a separate file because each save renames a new file
// over file_, and a lock on the old one would go with it. Nothing clears refusal_, so a store that
// found the lock held does not save for the rest of its life.
bool PrefsStore::lock() {
    if (lockFd_ >= 0) return true;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    const std::string name = file_.string() + ".lock";
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // flock works on a descriptor opened for reading only.
    if (fd < 0) fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only folder
    // No lock file can be made where no file can be saved either; the save says why.
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held && !busy_) {
            busy_ = true;
            refusal_ = fmt::format("another game is using the preferences in {}", file_.parent_path().string());
            if (log_)
                log_->error("another game is using the preferences in {}; this one reads them but saves nothing",
                            file_.parent_path().string());
        }
        return false;
    }
    lockFd_ = fd;
    return true;
}

void PrefsStore::removeLeftovers() const {
    // Temporary files of writes that a crash cut short; no other game writes here
    // while this one holds the lock.
    const std::string prefix = temporaryPrefix(file_.filename());
    std::error_code ec;
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    // Stepped with error codes: a folder that cannot be listed costs nothing but the cleanup.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0) {
            // A separate code, since an error in ec would end the loop at the first file that
            // cannot be removed.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

// Returns a phrase for the caller's log line whether or not the move worked.
std::string PrefsStore::moveAside() {
    if (busy_) return "left it as it is for the game that is using it";
    // Under a name that no earlier damaged file has taken.
    std::error_code ec;
    std::filesystem::path aside;
    // With .damaged-1 taken the file becomes .damaged-2. An error from exists counts as a free
    // name, so the loop ends and the rename reports the trouble.
    for (int n = 1;; ++n) {
        aside = file_.string() + ".damaged-" + std::to_string(n);
        if (!std::filesystem::exists(aside, ec)) break;
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        // It stays where it is, and the next save writes over it.
        return fmt::format("could not move it aside ({})", ec.message());
    }
    setAside_ = aside;
    return fmt::format("kept it as {}", aside.string());
}

void PrefsStore::load() {
    std::string text, why;
    const FileRead state = readFileGuarded(file_, FileLimits::kStore, text, why);
    Reading current;
    if (state == FileRead::Read) {
        current = read(text);
        if (current.kind == Reading::Kind::Newer) {
            // Returns before the previous generation is tried: the store stays empty, and refusal_
            // stops every later write.
            refusal_ = fmt::format("the file {} was written by a newer game and is left as it is", file_.string());
            if (log_)
                log_->error(
                    "preferences file {} was written by a newer game (format {}); left it as it is, started "
                    "from defaults and will not save over it",
                    file_.string(), current.error);
            return;
        }
        if (current.kind == Reading::Kind::Good) {
            values_ = std::move(current.values);
            fileIsGood_ = true;
            if (!current.dropped.empty()) {
                // The other values count; the file is kept so the dropped ones are not lost.
                std::string joined;
                for (const std::string& d : current.dropped) joined += (joined.empty() ? "" : "; ") + d;
                // Once the file is moved, the next write finds nothing at file_ to rotate, so the
                // older generation stays in place although fileIsGood_ is set.
                const std::string aside = moveAside();
                if (log_)
                    log_->warn("preferences file {}: left out {} ({}); {}", file_.string(),
                               current.dropped.size() == 1 ? "a value" : "values", joined, aside);
            }
            return;
        }
    }

    // The file is missing, damaged or not one the game may read (a folder, a device, a
    // pipe, too large, not readable): the previous generation stands in for it. What
    // stood in its place is kept aside, so the next save has its own name free.
    std::string whatHappened;
    // Nothing is moved when the file is merely missing; whatHappened then stays empty, which the
    // code below uses to tell the cases apart.
    if (state == FileRead::Read)
        whatHappened =
            fmt::format("preferences file {} is damaged ({}); {}", file_.string(), current.error, moveAside());
    else if (state == FileRead::Refused)
        whatHappened = fmt::format("preferences file {} cannot be read ({}); {}", file_.string(), why, moveAside());
    const std::filesystem::path previous = previousFile();
    std::string previousText, previousWhy;
    const FileRead previousState = readFileGuarded(previous, FileLimits::kStore, previousText, previousWhy);
    if (previousState == FileRead::Missing) {
        // With both files missing this is a first start, and nothing is logged.
        if (!whatHappened.empty() && log_) log_->warn("{} and started from defaults", whatHappened);
        return;
    }
    if (whatHappened.empty()) whatHappened = fmt::format("preferences file {} is missing", file_.string());
    if (previousState == FileRead::Refused) {
        if (log_)
            log_->warn("{}; the previous save {} cannot be read ({}); started from defaults", whatHappened,
                       previous.string(), previousWhy);
        return;
    }
    Reading prior = read(previousText);
    switch (prior.kind) {
        case Reading::Kind::Good:
            // fileIsGood_ stays false, so the next write passes no previous path. If the damaged
            // file could not be moved aside, rotating it would destroy the very generation these
            // values came from.
            values_ = std::move(prior.values);
            recovered_ = true;
            if (log_)
                log_->warn("{}; went back to the previous save {}{}", whatHappened, previous.string(),
                           prior.dropped.empty() ? "" : fmt::format(" (it left out {})", prior.dropped.size()));
            return;
        case Reading::Kind::Newer:
            // Saving has to stop here as well: the first write would create file_, and the second
            // would rename that over the newer game's file.
            refusal_ = fmt::format("the previous save {} was written by a newer game", previous.string());
            if (log_)
                log_->error(
                    "{}; the previous save {} was written by a newer game (format {}); started from defaults "
                    "and will not save over them",
                    whatHappened, previous.string(), prior.error);
            return;
        case Reading::Kind::Damaged:
            if (log_)
                log_->warn("{}; the previous save {} is damaged too ({}); started from defaults", whatHappened,
                           previous.string(), prior.error);
            return;
    }
}

std::string PrefsStore::serialize() const {
    Json values = Json::object();
    for (auto& [key, v] : values_) values[key] = toJson(v);
    Json doc{{"version", kFormatVersion}, {"values", values}};
    // Computed while doc has no check member yet, matching what read compares after erasing it.
    doc["check"] = checkOf(doc);
    return doc.dump(1, ' ', false, kReplace) + "\n";
}

std::int32_t PrefsStore::getInt(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Null when the key holds another type, so a stored float is not converted and the fallback is
    // returned.
    auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

float PrefsStore::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string PrefsStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

// Every 32-bit integer fits the file, so only the key can be refused.
bool PrefsStore::setInt(std::string_view key, std::int32_t value) { return set(key, value); }

bool PrefsStore::setFloat(std::string_view key, float value) {
    // The file holds numbers only: an infinity would come back as nothing at all.
    if (!std::isfinite(value)) return refuse(key, fmt::format("{} is not a finite number", value));
    return set(key, value);
}

bool PrefsStore::setString(std::string_view key, std::string_view value) {
    if (!isUtf8(value)) return refuse(key, fmt::format("\"{}\" is not UTF-8 text", printable(value)));
    return set(key, std::string(value));
}

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Always returns false, so a setter can pass the result straight on; the map is not touched.
bool PrefsStore::refuse(std::string_view key, std::string_view why) const {
    if (log_) log_->warn("preferences: refused the value of \"{}\": {}; kept what it held", printable(key), why);
    return false;
}

bool PrefsStore::set(std::string_view key, Value value) {
    // Tested before the trace and the map see the key, since both the trace event and the saved
    // document carry it as text.
    if (!isUtf8(key)) return refuse(key, "the key is not UTF-8 text");
    if (trace_) trace_->emit("prefs", {{"key", key}, {"type", typeName(value)}, {"value", plain(value)}});
    // The map's transparent comparison finds a string_view directly; a string is built only for a
    // new key. Assigning to an existing one may also change its type.
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    return true;
}

bool PrefsStore::write() {
    // A store that lives only in memory has nothing to write and reports success.
    if (file_.empty()) return true;
    // Skipped once a refusal stands, so neither a held lock nor a newer file is tried again.
    if (refusal_.empty() && lockFd_ < 0) lock();  // the folder may exist by now
    if (!refusal_.empty()) {
        if (log_) log_->error("preferences not saved: {}", refusal_);
        return false;
    }
    if (file_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) {
            if (log_)
                log_->error("preferences not saved: cannot create the folder {}: {}", file_.parent_path().string(),
                            ec.message());
            return false;
        }
    }
    const std::filesystem::path previous = previousFile();
    // The old file is rotated only if this store read it as good or wrote it. After a first
    // successful write, each later one keeps its predecessor.
    const std::string why = writeFileDurably(file_, serialize(), fileIsGood_ ? &previous : nullptr);
    if (why.empty()) {
        fileIsGood_ = true;
        return true;
    }
    if (log_) log_->error("preferences not saved, previous file kept: {}", why);
    return false;
}

// Differs from flush only in the trace event; both write even when no value has changed.
bool PrefsStore::save() {
    if (trace_) trace_->emit("save");
    return write();
}

bool PrefsStore::flush(std::string_view reason) {
    if (trace_) trace_->emit("flush", {{"reason", reason}});
    return write();
}

}  // namespace platform
