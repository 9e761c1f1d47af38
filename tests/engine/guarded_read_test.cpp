// Files from outside are read only when they are regular files within their size, and
// JSON only within its nesting: a pipe never hangs the start, a device never fills the
// memory, and a document nested tens of thousands deep never reaches a recursive writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/core/text.h"
#include "platform/core/trace.h"
#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;
using platform::FileRead;

namespace {

TEST(GuardedRead, OnlyARegularFileWithinItsSizeIsRead) {
    test::PrefsDir dir;
    const fs::path f = dir.path() / "file";
    // The last field is a fragment to be found in the reason given, not the whole text. Every
    // search finds an empty fragment, so those cases check only the outcome.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::size_t limit;
        FileRead outcome;
        const char* why;
    };
    // The limit is inclusive: ten bytes pass and eleven are refused. Links are judged by what they
    // lead to, so one to a small file is read, one to nothing counts as missing and one to a
    // device is refused.
    const std::vector<Case> cases = {
        {"a small file", [&] { std::ofstream(f) << "0123456789"; }, 10, FileRead::Read, ""},
        {"an empty file", [&] { std::ofstream{f}; }, 10, FileRead::Read, ""},
        {"one byte too many", [&] { std::ofstream(f) << "0123456789x"; }, 10, FileRead::Refused,
         "larger than the 10 bytes"},
        {"a link to a small file",
         [&] {
             std::ofstream(dir.path() / "target") << "abc";
             fs::create_symlink(dir.path() / "target", f);
         },
         10, FileRead::Read, ""},
        {"nothing there", [] {}, 10, FileRead::Missing, ""},
        {"a link to nothing", [&] { fs::create_symlink(dir.path() / "gone", f); }, 10, FileRead::Missing, ""},
        {"a folder", [&] { fs::create_directory(f); }, 10, FileRead::Refused, "it is a folder"},
        {"a pipe nobody writes", [&] { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, 10, FileRead::Refused,
         "it is a pipe"},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", f); }, 1 << 20, FileRead::Refused,
         "it is a device"},
    };
    for (const Case& c : cases) {
        // Each case builds its own thing at the same path. Removing a link leaves its target in
        // place, so the target file needs a removal of its own.
        fs::remove_all(f);
        fs::remove_all(dir.path() / "target");
        c.make();
        // The text starts out filled, so finding it empty after a refusal or a missing file proves
        // that the reader cleared it.
        std::string text = "left over", why;
        EXPECT_EQ(platform::readFileGuarded(f, c.limit, text, why), c.outcome) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        if (c.outcome != FileRead::Read) {
            EXPECT_TRUE(text.empty()) << c.name;
        }
    }
    // The last case left a link to /dev/zero here. Unless it is removed first, the stream below
    // would follow it and write to the device instead of making a file.
    fs::remove(f);
    std::ofstream(f) << "0123456789";
    std::string text, why;
    ASSERT_EQ(platform::readFileGuarded(f, 10, text, why), FileRead::Read);
    EXPECT_EQ(text, "0123456789");
}

TEST(JsonNesting, ADocumentNestedPastTheCapIsAnErrorWithItsPlaceAndNeverReachesTheWriter) {
    // A depth of 2 gives "[[]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string error;
    // The cap itself is still allowed; one level more is the first to fail.
    EXPECT_TRUE(platform::parseJsonText(nested(platform::kMaxJsonNesting), "ok.json", error).is_array());
    EXPECT_EQ(error, "");
    // Brackets inside strings are text, not nesting.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\\\"{\"]";
    // The string holds 1000 brackets, far past the cap, then an escaped quote and a brace. A scan
    // that took the escaped quote for the end of the string would count that brace as nesting.
    EXPECT_TRUE(platform::parseJsonText(quoted, "quoted.json", error).is_array());
    EXPECT_EQ(error, "");
    for (const int depth : {platform::kMaxJsonNesting + 1, 70000}) {
        const nlohmann::json doc = platform::parseJsonText("\n " + nested(depth), "deep.json", error);
        EXPECT_TRUE(doc.is_null());
        EXPECT_EQ(error, "deep.json: line 2, column 258: not valid JSON: nested deeper than 256") << depth;
    }

    // A document made in memory is checked as it is written to the trace.
    const auto madeInMemory = [](int depth) {
        // The number in the middle is not a level: only the arrays wrapped around it count, so a
        // depth of 256 passes and 257 does not.
        nlohmann::json doc = 1;
        for (int i = 0; i < depth; ++i) doc = nlohmann::json::array({doc});
        return doc;
    };
    EXPECT_TRUE(platform::jsonWithinNesting(madeInMemory(platform::kMaxJsonNesting)));
    const nlohmann::json deep = madeInMemory(platform::kMaxJsonNesting + 1);
    EXPECT_FALSE(platform::jsonWithinNesting(deep));
    platform::Trace trace;
    std::vector<nlohmann::json> lines;
    trace.setSink([&](const nlohmann::json& line) { lines.push_back(line); });
    trace.emit("value", {{"deep", deep}});
    trace.emit("value", {{"flat", 1}});
    // A refused event still yields a line, with a note in place of its fields, and the next event
    // is written as usual.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].contains("deep"));
    EXPECT_EQ(lines[0]["refused"], "its fields nest deeper than 256");
    EXPECT_EQ(lines[1]["flat"], 1);
}

}  // namespace
