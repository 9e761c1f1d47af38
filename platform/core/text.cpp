#include "platform/core/text.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "platform/core/json_reader.h"

namespace platform {

namespace {
// Length of the well-formed UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t sequenceAt(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // no overlong forms
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
    } else
        return 0;
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}
}  // namespace

bool isUtf8(std::string_view text, std::size_t* badAt) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0) {
            if (badAt) *badAt = i;
            return false;
        }
        i += n;
    }
    return true;
}

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequenceAt(text, i);
        if (n == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::size_t jsonTooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

bool jsonWithinNesting(const nlohmann::json& doc) {
    std::vector<std::pair<const nlohmann::json*, int>> open{{&doc, 1}};
    while (!open.empty()) {
        const auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured()) continue;
        if (depth > kMaxJsonNesting) return false;
        for (const auto& child : *value)
            if (child.is_structured()) open.emplace_back(&child, depth + 1);
    }
    return true;
}

nlohmann::json parseJsonText(const std::string& text, std::string_view file, std::string& error) {
    // The game's own files are well formed: the quick reader takes them, and only a
    // file it leaves goes through the full reader (which words the fault).
    if (nlohmann::json doc; readJsonQuickly(text, doc)) return doc;
    std::size_t byte = 0;
    std::string what;
    if (const std::size_t deep = jsonTooDeepAt(text); deep != std::string_view::npos) {
        byte = deep + 1;
        what = fmt::format("nested deeper than {}", kMaxJsonNesting);
    } else {
        try {
            return nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            byte = e.byte;
            what = e.what();
        } catch (const nlohmann::json::exception& e) {
            // A number too large for a double ends the reading without a position.
            what = e.what();
        }
    }
    // Keep the reader's words, not its exception's name: "[json.exception...] ...: what".
    if (const auto tag = what.find("] "); what.starts_with("[json.exception") && tag != std::string::npos)
        what = what.substr(tag + 2);
    if (const auto colon = what.rfind(": "); colon != std::string::npos) what = what.substr(colon + 2);
    if (byte == 0) {
        error = fmt::format("{}: not valid JSON: {}", printableText(file), printableText(what));
        return nlohmann::json();
    }
    // Turn the byte offset into a line and column a person can go to.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error = fmt::format("{}: line {}, column {}: not valid JSON: {}", printableText(file), line, column,
                        printableText(what));
    return nlohmann::json();
}

}  // namespace platform
