#include "platform/prefs/prefs_store.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/durable_file.h"

namespace platform {

namespace {
constexpr int kFormatVersion = 1;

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
}  // namespace

PrefsStore::PrefsStore(std::filesystem::path file, const Log* log) : file_(std::move(file)), log_(log) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!in.bad()) {
        if (auto parsed = parse(text.str(), error)) {
            values_ = std::move(*parsed);
            return;
        }
    } else {
        error = "cannot be read";
    }
    // Keep the damaged file for whoever wants to look at it, under a name that no
    // earlier damaged file has taken, and start from defaults.
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
        aside = file_.string() + ".damaged-" + std::to_string(n);
        if (!std::filesystem::exists(aside, ec)) break;
    }
    std::filesystem::rename(file_, aside, ec);
    setAside_ = aside;
    if (log_)
        log_->warn("preferences file {} is damaged ({}); kept it as {} and started from defaults", file_.string(),
                   error, aside.string());
}

std::optional<std::map<std::string, PrefsStore::Value, std::less<>>> PrefsStore::parse(std::string_view text,
                                                                                       std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        error = "no \"values\" object";
        return std::nullopt;
    }
    std::map<std::string, Value, std::less<>> out;
    for (auto& [key, entry] : doc["values"].items()) {
        if (!entry.is_object() || entry.size() != 1) {
            error = "value of \"" + key + "\" is not {type: value}";
            return std::nullopt;
        }
        const auto first = entry.begin();
        const std::string type = first.key();
        const nlohmann::json& v = first.value();
        if (type == "int" && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
            v.get<std::int64_t>() <= INT32_MAX) {
            out[key] = static_cast<std::int32_t>(v.get<std::int64_t>());
        } else if (type == "float" && v.is_number()) {
            out[key] = v.get<float>();
        } else if (type == "text" && v.is_string()) {
            out[key] = v.get<std::string>();
        } else {
            error = "value of \"" + key + "\" has a bad type or value";
            return std::nullopt;
        }
    }
    return out;
}

std::string PrefsStore::serialize() const {
    nlohmann::json values = nlohmann::json::object();
    for (auto& [key, v] : values_) values[key] = toJson(v);
    return nlohmann::json{{"version", kFormatVersion}, {"values", values}}.dump(1) + "\n";
}

std::int32_t PrefsStore::getInt(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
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

void PrefsStore::setInt(std::string_view key, std::int32_t value) { set(key, value); }
void PrefsStore::setFloat(std::string_view key, float value) { set(key, value); }
void PrefsStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

bool PrefsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::set(std::string_view key, Value value) {
    if (trace_) trace_->emit("prefs", {{"key", key}, {"type", typeName(value)}, {"value", plain(value)}});
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

bool PrefsStore::write() {
    if (file_.empty()) return true;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    const std::string why = writeFileDurably(file_, serialize());
    if (why.empty()) return true;
    if (log_) log_->error("preferences not saved, previous file kept: {}", why);
    return false;
}

bool PrefsStore::save() {
    if (trace_) trace_->emit("save");
    return write();
}

bool PrefsStore::flush(std::string_view reason) {
    if (trace_) trace_->emit("flush", {{"reason", reason}});
    return write();
}

}  // namespace platform
