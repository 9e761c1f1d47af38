/*
 * Reads a timed script into checked lines sorted by time, and holds the table of actions that
 * carry those lines out on a running game. A line is cut into words, its action looked up by name,
 * its arguments counted and then passed to that action's own check; the first line that fails ends
 * the parse with its file and line number. A check sees nothing but the words, while the act
 * behind it works on the runtime and returns an empty string, or the reason it could not be done.
 * Acts convert the same words again and rely on the check having passed them. Some acts leave a
 * second step with the context for later, such as lifting a finger or reading a drawn picture.
 */
#include "app/script.h"

#include <fmt/format.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runtime.h"
#include "platform/ads/ad_network.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/input/input_model.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/renderer.h"
#include "platform/render/screenshot.h"
#include "platform/ui/rect_transform.h"

namespace app {

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "1.5s" leaves p short of the end and is refused, as is an empty text. The finite test is needed
// because from_chars also reads "inf" and "nan". `out` may have been written even when the answer
// is false.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Strict in the same way: "2.0" stops at the point and is refused, and "3000000000" is refused as
// out of range for a 32-bit int instead of wrapping.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

namespace {

// Indexes up to a[2] without a size test: the action is registered with exactly three arguments,
// and parseScript counts them before it calls a check. Returns an empty string when the words are
// good.
std::string checkPrefs(const std::vector<std::string>& a) {
    if (a[0] == "int") {
        int v;
        return parseInt(a[2], v) ? "" : fmt::format("\"{}\" is not a 32-bit whole number", a[2]);
    }
    if (a[0] == "float") {
        double v;
        if (!parseNumber(a[2], v)) return fmt::format("\"{}\" is not a number", a[2]);
        // The store keeps 32-bit floats; beyond their range a value would turn infinite.
        if (std::fabs(v) > FLT_MAX) return fmt::format("\"{}\" is outside the range of a 32-bit float", a[2]);
        return "";
    }
    // Any text will do, including an empty one written as "".
    if (a[0] == "text") return "";
    return fmt::format("the type must be int, float or text, not \"{}\"", a[0]);
}

std::string checkTouch(const std::vector<std::string>& a) {
    platform::TouchPhase phase;
    if (!platform::parseTouchPhase(a[0], phase))
        return fmt::format("the phase must be began, moved, stationary, ended or cancelled, not \"{}\"", a[0]);
    double v;
    // The values are thrown away here; the act parses them again when the line is played.
    if (!parseNumber(a[1], v) || !parseNumber(a[2], v)) return "X and Y must be numbers";
    int finger;
    // Fingers are numbered from 0, as the touch screen counts them.
    if (a.size() > 3 && (!parseInt(a[3], finger) || finger < 0)) return "FINGER must be a whole number from 0";
    return "";
}

// Looks the component up by type name and the handler by its name, then converts the word to the
// kind of argument the handler declares. The same word "5" thus arrives as an int, a float or a
// text depending on the handler. A null `arg` means the script gave none. Returns an empty string
// once the handler has been called, otherwise why it was not.
std::string callHandler(platform::Engine& engine, const std::string& type, const std::string& handler,
                        const std::string* arg) {
    platform::Component* c = engine.findComponent(type);
    if (!c) return fmt::format("no active {} in the scene", type);
    const platform::HandlerInfo* h = c->info().findHandler(handler);
    if (!h) return fmt::format("{} has no handler \"{}\"", type, handler);
    platform::HandlerArg value;
    // A missing argument is refused here and a surplus one in the switch below, so past both
    // `value` is filled exactly when the handler takes an argument.
    if (h->arg != platform::ArgKind::None && !arg) return fmt::format("{} needs an argument", handler);
    if (arg) {
        switch (h->arg) {
            case platform::ArgKind::None:
                return fmt::format("{} takes no argument", handler);
            case platform::ArgKind::Int: {
                int v;
                if (!parseInt(*arg, v)) return fmt::format("{} takes a whole number", handler);
                value = v;
                break;
            }
            case platform::ArgKind::Float: {
                double v;
                if (!parseNumber(*arg, v)) return fmt::format("{} takes a number", handler);
                value = static_cast<float>(v);
                break;
            }
            case platform::ArgKind::Text:
                value = *arg;
                break;
        }
    }
    h->call(*c, value);
    return "";
}

// The finger a scripted press uses, apart from the fingers a script's touches name.
constexpr int kPressFinger = 99;
// A press held longer than an hour is a typing slip.
constexpr double kLongestHold = 3600;
// Enough words for any name made of several.
constexpr std::size_t kManyWords = 16;

}  // namespace

// An entry gives the fewest and most arguments, the usage text quoted in parse errors, the check
// and the act. Where the check is null, the argument count is all that is tested before the run.
ScriptActions::ScriptActions() {
    add("prefs",
        {3, 3, "prefs int|float|text KEY VALUE", checkPrefs, [](ScriptContext& ctx, const std::vector<std::string>& a) {
             auto& prefs = ctx.runtime.prefs();
             double v = 0;
             int i = 0;
             // The parse is both conversion and condition. After checkPrefs a number of the named
             // type cannot fail to parse, so the last branch is left for "text".
             if (a[0] == "int" && parseInt(a[2], i))
                 prefs.setInt(a[1], i);
             else if (a[0] == "float" && parseNumber(a[2], v))
                 prefs.setFloat(a[1], static_cast<float>(v));
             else
                 prefs.setString(a[1], a[2]);
             return std::string();
         }});
    // The act reports success as soon as the load has been asked for; the scene name itself is not
    // tested here or during parsing.
    add("load", {1, 1, "load SCENE", nullptr, [](ScriptContext& ctx, const std::vector<std::string>& a) {
                     ctx.runtime.engine().scenes().load(a[0]);
                     return std::string();
                 }});
    add("call", {2, 3, "call TYPE HANDLER [ARG]", nullptr, [](ScriptContext& ctx, const std::vector<std::string>& a) {
                     // The type and handler can only be looked up in the running scene, hence no
                     // check at parse time. The null pointer keeps "no argument" apart from an
                     // empty argument written as "".
                     return callHandler(ctx.runtime.engine(), a[0], a[1], a.size() > 2 ? &a[2] : nullptr);
                 }});
    add("press", {1, 2, "press PATH [HOLD_SECONDS]",
                  [](const std::vector<std::string>& a) {
                      double hold;
                      if (a.size() > 1 && (!parseNumber(a[1], hold) || hold < 0 || hold > kLongestHold))
                          return fmt::format("HOLD_SECONDS must be a number of seconds from 0 to {}", kLongestHold);
                      return std::string();
                  },
                  [](ScriptContext& ctx, const std::vector<std::string>& a) {
                      platform::Engine& engine = ctx.runtime.engine();
                      platform::SceneObject* o = engine.findPath(a[0]);
                      if (!o) return fmt::format("no object \"{}\"", a[0]);
                      if (!o->activeInHierarchy()) return fmt::format("\"{}\" is not active", a[0]);
                      auto* rect = o->getComponent<platform::RectTransform>();
                      if (!rect) return fmt::format("\"{}\" is not a UI element", a[0]);
                      // The point is taken once, at the press. The finger lifts at this same point
                      // even if the element has moved in the meantime.
                      const platform::Vec2 at = rect->screenCenter();
                      engine.services().get<platform::InputModel>().queueTouch(kPressFinger,
                                                                               platform::TouchPhase::Began, at);
                      // A finger lifts on the next frame, or once it has been held down as long as asked.
                      double hold = 0;
                      // Without HOLD_SECONDS the hold stays 0; "press PATH 0.5" asks for the lift
                      // half a second later.
                      if (a.size() > 1) parseNumber(a[1], hold);
                      // This runs after the act has returned, so the point is copied into it. The
                      // engine is captured by reference, which refers to the runtime's engine and
                      // not to a local.
                      ctx.laterSeconds(hold, [&engine, at] {
                          engine.services().get<platform::InputModel>().queueTouch(kPressFinger,
                                                                                   platform::TouchPhase::Ended, at);
                      });
                      return std::string();
                  }});
    add("touch", {3, 4, "touch began|moved|stationary|ended|cancelled X Y [FINGER]", checkTouch,
                  [](ScriptContext& ctx, const std::vector<std::string>& a) {
                      platform::TouchPhase phase;
                      // The result is not looked at because checkTouch has already accepted this
                      // word; without that check `phase` could be left unset.
                      platform::parseTouchPhase(a[0], phase);
                      double x = 0, y = 0;
                      parseNumber(a[1], x);
                      parseNumber(a[2], y);
                      int finger = 0;
                      if (a.size() > 3) parseInt(a[3], finger);
                      // Queues this one phase and nothing more. Unlike "press", a touch that began
                      // needs its own later line to end it.
                      ctx.runtime.engine().services().get<platform::InputModel>().queueTouch(
                          finger, phase, {static_cast<float>(x), static_cast<float>(y)});
                      return std::string();
                  }});
    add("key", {2, 2, "key NAME down|up",
                [](const std::vector<std::string>& a) {
                    return a[1] == "down" || a[1] == "up" ? "" : std::string("the state must be down or up");
                },
                [](ScriptContext& ctx, const std::vector<std::string>& a) {
                    // One change of state per line: a key sent down is not released here, so the
                    // script has to say "up" itself. The key's name is passed on unchecked.
                    ctx.runtime.engine().services().get<platform::InputModel>().queueKey(a[0], a[1] == "down");
                    return std::string();
                }});
    // An axis name may hold blanks ("Mouse ScrollWheel"): quoted, or as the words
    // before the value.
    add("axis", {2, kManyWords, "axis NAME VALUE",
                 [](const std::vector<std::string>& a) {
                     double v;
                     return parseNumber(a.back(), v) ? "" : std::string("VALUE must be a number");
                 },
                 [](ScriptContext& ctx, const std::vector<std::string>& a) {
                     double v = 0;
                     parseNumber(a.back(), v);
                     std::string name = a[0];
                     // Joins all words but the last, which is the value. For "axis Mouse
                     // ScrollWheel 0.1" the loop runs once, for i = 1, and gives "Mouse
                     // ScrollWheel"; a quoted name is a single word and the loop does not run.
                     // Words are joined by one blank, however many the script had between them.
                     for (std::size_t i = 1; i + 1 < a.size(); ++i) name += " " + a[i];
                     ctx.runtime.engine().services().get<platform::InputModel>().queueAxis(name, static_cast<float>(v));
                     return std::string();
                 }});
    add("ad", {1, 1, "ad close|tap|finish|skip|fail",
               [](const std::vector<std::string>& a) {
                   return platform::ads::AdNetwork::isControl(a[0])
                              ? std::string()
                              : std::string("the control must be close, tap, finish, skip or fail");
               },
               [](ScriptContext& ctx, const std::vector<std::string>& a) {
                   auto& network = ctx.runtime.engine().services().get<platform::ads::AdNetwork>();
                   // The check has settled that the control exists; whether an ad takes it now is
                   // known only at this moment, so a refusal becomes the act's failure.
                   return network.press(a[0]) ? std::string() : fmt::format("no ad on screen takes \"{}\"", a[0]);
               }});
    add("screenshot",
        {1, 1, "screenshot FILE",
         [](const std::vector<std::string>& a) {
             return a[0].empty() ? std::string("FILE must name a file") : std::string();
         },
         [](ScriptContext& ctx, const std::vector<std::string>& a) {
             // The picture is the frame of this moment, so it is read once that frame is drawn.
             ctx.afterDraw([&ctx, file = a[0]] {
                 // By now the act has long returned success, so problems from here on go through
                 // ctx.fail. The context is held by reference and must still exist when the frame
                 // has been drawn; the file name is a copy.
                 platform::Engine& engine = ctx.runtime.engine();
                 auto* renderer = engine.system<platform::Renderer>();
                 std::vector<std::uint8_t> rgba;
                 int w = 0, h = 0;
                 std::string error;
                 if (!renderer || !renderer->capture(rgba, w, h)) {
                     ctx.fail(
                         "nothing is drawn in this run (a headless run draws nothing: use stuntrun play --script, "
                         "with SDL_VIDEODRIVER=offscreen where there is no display)");
                     return;
                 }
                 if (!platform::writePng(file, rgba, w, h, error)) {
                     ctx.fail(error);
                     return;
                 }
                 // Emitted only once the file has been written, so the trace does not name a
                 // picture that failed.
                 engine.trace().emit("screenshot", {{"file", file}, {"width", w}, {"height", h}});
             });
             return std::string();
         }});
    add("suspend", {0, 0, "suspend", nullptr, [](ScriptContext& ctx, const std::vector<std::string>&) {
                        // As a phone sends the game to the background and back: components
                        // hear of it and the store flushes; it is back for the next frame.
                        platform::Engine& engine = ctx.runtime.engine();
                        engine.suspend();
                        ctx.later(1, [&engine] { engine.resume(); });
                        return std::string();
                    }});
    add("quit", {0, 0, "quit", nullptr, [](ScriptContext& ctx, const std::vector<std::string>&) {
                     // Only raises a flag; the act itself does not stop the engine.
                     ctx.quit = true;
                     return std::string();
                 }});
}

// Cuts a line at unquoted blanks. Quotes may open or close inside a word, so a"b c"d is the one
// word "ab cd". `inWord` is kept apart from the word's text so that "" still counts as a word, an
// empty one. On failure `words` holds what was cut so far.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Within quotes a backslash escapes just a quote or another backslash; before anything
            // else it stays as an ordinary character. Outside quotes it has no special meaning.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#') {
            // Ends the line even in the middle of a word: "foo#bar" gives "foo", which is still
            // pending and is added after the loop.
            break;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            if (inWord) words.push_back(std::move(word));
            // The string may just have been moved from, which leaves its content unspecified, so
            // it is emptied before reuse.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a quote is not closed (a text with spaces or '#' goes in \"double quotes\")";
        return false;
    }
    if (inWord) words.push_back(std::move(word));
    return true;
}

// Appends to `out` and stops at the first bad line, so after a false return `out` may already hold
// the lines before it. For "at 1.5 press A/B 0.5" the result is time 1.5, action "press" and the
// arguments "A/B" and "0.5".
bool parseScript(const std::string& text, const std::string& file, const ScriptActions& actions,
                 std::vector<ScriptLine>& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        auto bad = [&](const std::string& why) {
            error = fmt::format("{}:{}: {}", file, number, why);
            return false;
        };
        // Keys, texts, paths and scene names all go into the trace, which is UTF-8.
        if (std::size_t at = 0; !platform::isUtf8(raw, &at))
            return bad(fmt::format("column {}: byte 0x{:02X} is not UTF-8 text (scripts are UTF-8)", at + 1,
                                   static_cast<unsigned char>(raw[at])));
        std::vector<std::string> w;
        std::string why;
        if (!splitScriptLine(raw, w, why)) return bad(why);
        // Blank and comment lines are skipped after being counted, so reported line numbers match
        // the file.
        if (w.empty()) continue;
        if (w[0] != "at" || w.size() < 3) return bad("expected \"at SECONDS ACTION ARGS...\"");
        ScriptLine line;
        line.line = number;
        if (!parseNumber(w[1], line.at) || line.at < 0)
            return bad(fmt::format("\"{}\" is not a time in seconds", w[1]));
        line.action = w[2];
        line.args.assign(w.begin() + 3, w.end());
        const ScriptAction* action = actions.find(line.action);
        if (!action) return bad(fmt::format("unknown action \"{}\"", line.action));
        // Has to come before the action's check, which indexes the arguments without testing how
        // many there are.
        if (line.args.size() < action->minArgs || line.args.size() > action->maxArgs)
            return bad(fmt::format("expected \"{}\"", action->usage));
        if (action->check)
            if (std::string problem = action->check(line.args); !problem.empty())
                return bad(fmt::format("{} (expected \"{}\")", problem, action->usage));
        out.push_back(std::move(line));
    }
    // Lines may stand in any order in the file. The sort is stable so that lines with the same
    // time keep their written order, as when a "prefs" line must take effect before a "load" at
    // the same second. parseNumber lets no NaN through, which would break the comparison.
    std::stable_sort(out.begin(), out.end(), [](const ScriptLine& a, const ScriptLine& b) { return a.at < b.at; });
    return true;
}

}  // namespace app
