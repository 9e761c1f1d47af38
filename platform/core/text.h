#pragma once
// Text from outside (scene files, scripts) as the game shows it back: checked for
// UTF-8, and quoted so that a bad byte cannot break a log line or a JSON trace.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace platform {

// Whether `text` is well-formed UTF-8; `badAt` is the offset of the first bad byte.
bool isUtf8(std::string_view text, std::size_t* badAt = nullptr);
// `text` with every byte that is not part of well-formed UTF-8 written as \xNN.
std::string printableText(std::string_view text);

// How deep JSON may nest, read or written. Writing a document is recursive, so a file
// nested tens of thousands deep would end the game on every start; the game's own files
// nest less than 30 deep.
inline constexpr int kMaxJsonNesting = 256;

// The offset of the first bracket in `text` that opens deeper than kMaxJsonNesting
// (strings skipped), or npos when there is none.
std::size_t jsonTooDeepAt(std::string_view text);
// Whether `doc` nests at most kMaxJsonNesting deep (checked without recursion).
bool jsonWithinNesting(const nlohmann::json& doc);

// Reads a JSON document from a file's text. On any failure (bad syntax, a number beyond
// range such as 1e999, bytes that are not UTF-8, nesting deeper than kMaxJsonNesting) returns null with `error` naming
// the file, the line and the column, quoted printably.
nlohmann::json parseJsonText(const std::string& text, std::string_view file, std::string& error);

}  // namespace platform
