/*
 * Parses a JSON text in one forward pass, building the document as it goes, and gives up with
 * false at the first thing it does not take, without saying where. The parsing methods share one
 * cursor, and each leaves it just after what it has read. With a leave-out request, an object
 * whose gate member matches has its listed arrays skimmed from then on: they are checked, stand
 * empty in the document, and the items of the `nest` array are counted into a tally kept by
 * object.
 */
#include "platform/core/json_reader.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/core/text.h"

namespace platform {

namespace {

using nlohmann::json;

// Deeper documents go to the full reader, which refuses them with the place.
constexpr int kMaxDepth = kMaxJsonNesting;
// Counted from the root of the document like kMaxDepth, since a skim starts from the depth of the
// object around it. It also bounds the recursion of skim().
constexpr int kMaxSkimDepth = 100;

// Good for one document, as the cursor only moves forward. It refers to the text and the leave-out
// request without owning them, so both must outlive it.
class QuickReader {
public:
    QuickReader(std::string_view text, JsonLeaveOut* leaveOut)
        : p_(text.data()), end_(text.data() + text.size()), leaveOut_(leaveOut) {}

    bool document(json& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        // Only whitespace may follow the one value, so `{} x` fails.
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        // The remaining length is compared first, so a text that ends in `tru` fails without a
        // read past the end.
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // The first byte decides the kind of value. `depth` is the number of brackets already open, so
    // only the two container cases raise it.
    bool value(json& out, int depth) {
        if (p_ >= end_) return false;
        switch (*p_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                // Set before the word is checked; if the check fails, the whole document is thrown
                // away anyway.
                out = true;
                return literal("true");
            case 'f':
                out = false;
                return literal("false");
            case 'n':
                out = nullptr;
                return literal("null");
            default:
                return number(out);
        }
    }

    bool object(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;  // '{'
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        std::string key;
        // Turns true once the gate member has been read and its value calls for leaving out. A
        // part that stands before the gate is therefore still built in full.
        bool leaving = false;
        return listUntil('}', [&] {
            if (p_ >= end_ || *p_ != '"' || !string(key)) return false;
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (leaving && isPart(key)) {
                // Checked, counted, not made.
                std::size_t count = 0;
                // Only the items of the `nest` part are counted; other parts are just checked. A
                // part that is not an array fails the quick read.
                if (p_ >= end_ || *p_ != '[' || !skim(depth, key == leaveOut_->nest, false, count)) return false;
                // Replaces the part if the key was there before, in keeping with the rule that the
                // last value wins.
                auto& slot = members[key];
                slot = json::array();
                // The key is the address of the member map. The map lives on the heap, so the
                // address holds while the json value around it is moved, as when an enclosing
                // array grows.
                auto& tally = leaveOut_->tally[&members];
                // Assigned rather than added, so a repeated `nest` key counts only its last array;
                // the other parts leave the tally as it is.
                tally = key == leaveOut_->nest ? count : tally;
                key.clear();
            } else {
                // Written files keep their keys in order, so the end is the place; a key
                // given twice keeps its last value, as the full reader does.
                auto it = members.emplace_hint(members.end(), std::move(key), json());
                // string() appends, so the key must be empty before the next one. The move alone
                // does not ensure that: a moved-from string has no specified content, and a
                // repeated key may not have been moved at all.
                key.clear();
                if (!value(it->second, depth)) return false;
                // Tested after the value is built, because leaves() judges the value itself.
                if (leaveOut_ && !leaving && it->first == leaveOut_->gate && leaveOut_->leaves(it->second)) {
                    leaving = true;
                    // Entered at once, so that an object without a `nest` part still has a tally,
                    // of zero.
                    leaveOut_->tally.emplace(&members, 0);
                }
            }
            return true;
        });
    }

    bool array(json& out, int depth) {
        if (depth > kMaxDepth) return false;
        ++p_;  // '['
        out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        return listUntil(']', [&] {
            // The element is added first and filled in place. Its reference is no longer used when
            // the next emplace_back may move the items.
            items.emplace_back();
            return value(items.back(), depth);
        });
    }

    // The items of an object or an array, its opening bracket read, up to `close`: each
    // read by `item`, with commas between.
    template <class Item>
    bool listUntil(char close, Item&& item) {
        skipSpace();
        // Only an empty list closes here. After a comma the loop insists on another item, so
        // `[1,]` fails in `item`.
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!item()) return false;
            skipSpace();
            if (p_ >= end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != close) return false;
            ++p_;
            return true;
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned& code) {
        // All four digits must be there before any is looked at; the cursor moves only once all
        // four have proved to be hex.
        if (end_ - p_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p_[i]);
            if (d < 0) return false;
            code = code * 16 + static_cast<unsigned>(d);
        }
        p_ += 4;
        return true;
    }

    static void appendUtf8(std::string& s, unsigned code) {
        if (code < 0x80) {
            s += static_cast<char>(code);
        } else if (code < 0x800) {
            s += static_cast<char>(0xC0 | (code >> 6));
            s += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            s += static_cast<char>(0xE0 | (code >> 12));
            s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (code >> 18));
            s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at p_ (not ASCII), or 0.
    std::size_t sequence() const {
        const auto b = [&](std::ptrdiff_t k) { return static_cast<unsigned char>(p_[k]); };
        const unsigned char c = b(0);
        std::ptrdiff_t n;
        // The range allowed for the second byte, narrowed by some lead bytes: E0 and F0 to shut
        // out overlong forms, ED to shut out surrogates, F4 to shut out codes above 10FFFF. Leads
        // C0 and C1 could only begin overlong forms, so they are refused outright.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return 0;
        }
        // The length has to be tested first, since b() does not check the end of the text.
        if (end_ - p_ < n || b(1) < lo || b(1) > hi) return 0;
        for (std::ptrdiff_t k = 2; k < n; ++k)
            if (b(k) < 0x80 || b(k) > 0xBF) return 0;
        return static_cast<std::size_t>(n);
    }

    // Appends the decoded content to `s` without clearing it, so callers hand in an empty string.
    // The cursor must stand on the opening quote.
    bool string(std::string& s) {
        ++p_;  // '"'
        for (;;) {
            // A stretch of plain ASCII is appended in one go; quotes, backslashes, control
            // characters and bytes from 0x80 up end the stretch.
            const char* run = p_;
            while (p_ < end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            s.append(run, p_);
            if (p_ >= end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // JSON allows control characters in a string only as escapes.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const std::size_t n = sequence();
                if (n == 0) return false;
                s.append(p_, n);
                p_ += n;
                continue;
            }
            // An escape.
            if (++p_ >= end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    s += e;
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u': {
                    unsigned code;
                    if (!hex4(code)) return false;
                    // A low surrogate means nothing without a high one before it.
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        unsigned low;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Joins the ten low bits of each half: D83D and DE00 give 0x10000 + 0xF400
                        // + 0x200 = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(s, code);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    // Called only while parts are being left out, so leaveOut_ is not null here.
    bool isPart(const std::string& key) const {
        for (std::string_view part : leaveOut_->parts)
            if (key == part) return true;
        return false;
    }

    // Goes over one value without making it. `nested`: the value is an array whose items
    // are counted; `counted`: the value is such an item, whose own `nest` array counts too.
    bool skim(int depth, bool nested, bool counted, std::size_t& count) {
        // Well short of where a scene stops nesting objects, so counts never differ there.
        if (depth > kMaxSkimDepth || p_ >= end_) return false;
        switch (*p_) {
            case '{': {
                ++p_;
                std::string_view key;
                return listUntil('}', [&] {
                    if (p_ >= end_ || *p_ != '"' || !skimString(key)) return false;
                    // A `stop` key in any object under a skimmed part ends the whole quick read,
                    // so no tally is given for such a document.
                    if (key == leaveOut_->stop) return false;
                    skipSpace();
                    if (p_ >= end_ || *p_ != ':') return false;
                    ++p_;
                    skipSpace();
                    // `key` may point into scratch_, which the inner call can overwrite; the
                    // comparison is an argument and so is done before that call begins.
                    return skim(depth + 1, counted && key == leaveOut_->nest, false, count);
                });
            }
            case '[': {
                ++p_;
                return listUntil(']', [&] {
                    // Counting passes down by turns: a nested array marks its items as counted,
                    // and a counted object marks its own `nest` array as nested. With N for the
                    // `nest` key, [{}, {N: [{}]}] counts 3.
                    if (nested) ++count;
                    return skim(depth + 1, false, nested, count);
                });
            }
            case '"': {
                std::string_view text;
                return skimString(text);
            }
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return skimNumber();
        }
    }

    // A string checked and not copied: `text` is its content, straight from the document
    // when it has no escapes and is plain ASCII, decoded into scratch_ otherwise.
    bool skimString(std::string_view& text) {
        const char* start = p_ + 1;
        const char* q = start;
        while (q < end_) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == '"') {
                text = std::string_view(start, static_cast<std::size_t>(q - start));
                p_ = q + 1;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x80) break;
            ++q;
        }
        // The cursor has not moved yet, so string() starts over from the opening quote. The view
        // handed out then lasts only until scratch_ is next used.
        scratch_.clear();
        if (!string(scratch_)) return false;
        text = scratch_;
        return true;
    }

    // A number checked and not made; only one that might be out of a double's range is
    // converted, as the full reader refuses those.
    bool skimNumber() {
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ >= end_ || !digit(*p_)) return false;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ < end_ && digit(*p_)) ++p_;
        bool exponent = false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            exponent = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        // With fewer than 300 characters and no exponent, the value is below 1e300 and, unless
        // zero, above 1e-300, well within a double's range, so the conversion can be spared.
        if (!exponent && p_ - start < 300) return true;
        double d;
        const auto r = std::from_chars(start, p_, d);
        return r.ec == std::errc() && r.ptr == p_;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, typed as the full reader types it:
    // whole numbers as unsigned or signed integers while they fit, the rest as doubles.
    bool number(json& out) {
        const char* start = p_;
        bool negative = false;
        if (p_ < end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ >= end_ || !digit(*p_)) return false;
        // A leading zero stands alone: in `012` the number ends after the 0, and the 1 is then
        // refused by whoever expects a comma, a closing bracket or the end.
        if (*p_ == '0')
            ++p_;
        else
            while (p_ < end_ && digit(*p_)) ++p_;
        // Decided by the spelling, not the value: 1.0 and 1e2 become doubles, although both are
        // whole.
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (whole) {
            // The sign picks the type: -5 is stored as signed, 5 as unsigned. Code that reads
            // whole numbers from the document has to expect both.
            if (negative) {
                std::int64_t v;
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v;
                // 18446744073709551615 is the last value to fit; one more is reported as out of
                // range and falls through to the double below.
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        // A whole number too large for 64 bits is a double, as with the full reader; one
        // too large even for that (or too small to tell from zero) is the full reader's.
        double d;
        if (auto r = std::from_chars(start, p_, d); r.ec == std::errc() && r.ptr == p_) {
            out = d;
            return true;
        }
        return false;
    }

    // The next unread byte. It may equal end_, so it is compared with end_ before it is read.
    const char* p_;
    const char* end_;
    JsonLeaveOut* leaveOut_;
    // Holds the skimmed strings that need decoding, and is reused to save an allocation for each.
    std::string scratch_;
};

}  // namespace

bool readJsonQuickly(std::string_view text, nlohmann::json& out, JsonLeaveOut* leaveOut) {
    // Parsed into a local document, so `out` changes only on success.
    json doc;
    if (leaveOut) leaveOut->tally.clear();
    if (!QuickReader(text, leaveOut).document(doc)) {
        // Objects read before the failure may have left entries whose addresses belong to the
        // discarded document.
        if (leaveOut) leaveOut->tally.clear();
        return false;
    }
    // The move hands over the same member maps, so the addresses in the tally match the objects
    // inside `out`. A copy of the document would have other addresses.
    out = std::move(doc);
    return true;
}

}  // namespace platform
