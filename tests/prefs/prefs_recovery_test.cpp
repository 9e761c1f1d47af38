// What the store does when its files, its folder or its values are not what it wrote:
// values it cannot hold, flipped bytes, newer formats, unreadable files, read-only
// folders, and a second game on the same folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/script.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/prefs_dir.h"

namespace fs = std::filesystem;
using platform::PrefsStore;

namespace {

using TempDir = test::PrefsDir;

// Keeps the log events that pass through the trace, so a test can count the messages and read
// their levels. The log holds a pointer to the trace, which is why the trace is declared first.
struct Recorder {
    platform::Trace trace;
    platform::Log log{&trace};
    std::vector<nlohmann::json> logs;
    Recorder() {
        // The sink captures this, so a Recorder must stay where it was built: a copy's trace would
        // still fill the first one's list.
        trace.setSink([this](const nlohmann::json& e) {
            if (e["event"] == "log") logs.push_back(e);
        });
        // Limits only what is printed. Warnings still reach the trace, and the tests below count
        // them there.
        log.setPrintLevel(platform::LogLevel::Error);
    }
    std::string all() const {
        std::string out;
        for (auto& l : logs) out += l["level"].get<std::string>() + ": " + l["message"].get<std::string>() + "\n";
        return out;
    }
};

// Binary mode keeps each byte as it is for exact comparisons. A file that cannot be opened gives
// an empty text, the same as an empty file.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before a store opens it. Earlier contents are replaced.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The standard CRC-32, written out here so the test does not lean on the store's own.
std::string crc32(const std::string& s) {
    std::uint32_t c = 0xFFFFFFFFu;
    // The bytes are taken as unsigned because a negative char would be sign-extended and spoil the
    // upper bits of c.
    for (unsigned char ch : s) {
        c ^= ch;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    char out[9];
    // Eight lower-case digits with leading zeros, plus the terminator, fill the nine chars. An
    // empty text gives 00000000.
    std::snprintf(out, sizeof out, "%08x", c ^ 0xFFFFFFFFu);
    return out;
}

// A file as a game of format `version` would write it.
std::string sealed(nlohmann::json doc) {
    // The right side of the assignment is evaluated first, so the sum covers the compact dump
    // before "check" is added. The file itself is written indented, which means the check guards
    // the contents and not the white space.
    doc["check"] = crc32(doc.dump());
    return doc.dump(1) + "\n";
}

// Runs `body` in a child process that cannot write into `dir` (root gives up its rights
// for it); the child's exit status is the result.
int withoutWriteAccess(const fs::path& dir, const std::function<bool()>& body) {
    // Checks inside the child cannot reach the parent's test results, so the body answers with a
    // bool that travels as the exit status: 0 for true, 1 for false, 3 when the rights could not
    // be given up. _exit leaves without running the exit handlers inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0) {
            // Permission bits do not stop root, so the child takes another id. The group goes
            // first, since after setuid the process would no longer be allowed to change it.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        } else {
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        }
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's chmod acts on the real folder and outlives the child, so write access is put
    // back here for whatever the test does next.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // A child killed by a signal gives -1, so a crash cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrefsDoors, AFloatTheFileCannotHoldIsRefusedAtEveryDoorAndCostsNoOtherValue) {
    // The script check, before the run.
    app::ScriptActions actions;
    // The largest float is about 3.4028e38. -3.5e38 and 1e39 fit a double but not a float, and
    // 1e999 fits neither. The 3.4e38 further down is just inside and must be accepted.
    for (const char* value : {"1e39", "-3.5e38", "1e999", "nan", "inf"}) {
        std::vector<app::ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(
            app::parseScript(std::string("at 0 prefs float star3 ") + value + "\n", "s.txt", actions, lines, error))
            << value;
        // rfind with position 0 looks only at the start, so this demands that the error begins
        // with the script's name and line.
        EXPECT_EQ(error.rfind("s.txt:1: ", 0), 0u) << error;
    }
    std::vector<app::ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(app::parseScript("at 0 prefs float star3 3.4e38\n", "s.txt", actions, lines, error)) << error;

    // The setter: the old value stays, with a warning.
    Recorder rec;
    PrefsStore store;
    store.setLog(&rec.log);
    store.setFloat("star3", 0.5f);
    for (float bad : {INFINITY, -INFINITY, NAN}) {
        EXPECT_FALSE(store.setFloat("star3", bad));
        EXPECT_EQ(store.getFloat("star3"), 0.5f);
    }
    // One warning for each of the three refused values; neither the accepted set nor the reads add
    // any.
    EXPECT_EQ(rec.logs.size(), 3u);
    EXPECT_EQ(rec.logs[0]["level"], "warning");
    EXPECT_NE(rec.logs[0]["message"].get<std::string>().find("star3"), std::string::npos);
    EXPECT_NE(store.serialize().find("0.5"), std::string::npos);
}

// The JSON library throws when it dumps text that is not UTF-8. A bad string let in here would
// therefore fail much later, during a save, so both keys and values are checked on the way in.
TEST(PrefsDoors, TextThatIsNotUtf8IsRefusedAndNothingTheStoreWritesCanThrow) {
    Recorder rec;
    PrefsStore store;
    store.setLog(&rec.log);
    store.setString("name", "caf\xc3\xa9");
    // A lone e9 opens a three-byte sequence that never follows, unlike the complete pair c3 a9
    // stored above, which has to survive the refusal.
    EXPECT_FALSE(store.setString("name", "caf\xe9"));
    EXPECT_FALSE(store.setInt("caf\xe9", 1));
    EXPECT_FALSE(store.setString("x", "\xed\xa0\x80"));  // a surrogate
    EXPECT_FALSE(store.setString("x", "\xc0\xaf"));      // an overlong slash
    EXPECT_EQ(store.getString("name"), "caf\xc3\xa9");
    EXPECT_FALSE(store.hasKey("caf\xe9"));
    ASSERT_EQ(rec.logs.size(), 4u);
    // The second refusal concerns the key. Its message spells the bad byte as the four characters
    // \xe9, because the raw byte would make the log entry itself impossible to dump, which the
    // next check tries.
    EXPECT_NE(rec.logs[1]["message"].get<std::string>().find("caf\\xe9"), std::string::npos);
    EXPECT_NO_THROW(nlohmann::json(rec.logs).dump());
    EXPECT_NO_THROW(store.serialize());
}

TEST(PrefsDoors, EachValueTheFileReaderCannotUseIsLeftOutAloneNamingTheFileAndThePlace) {
    struct Case {
        const char* entry;
        const char* message;
    };
    // The whole numbers sit right at the edges: 2147483648 and -2147483649 are one step outside 32
    // bits, and 18446744073709551615 is the largest unsigned 64-bit value, which would turn into
    // -1 if it were squeezed into a signed type.
    const std::vector<Case> cases = {
        {R"({"float": 3.5e38})", "values.bad: 3.5e+38 is outside the range of a 32-bit float"},
        {R"({"float": -1e39})", "outside the range of a 32-bit float"},
        {R"({"int": 18446744073709551615})", "values.bad: 18446744073709551615 is not a 32-bit whole number"},
        {R"({"int": 2147483648})", "2147483648 is not a 32-bit whole number"},
        {R"({"int": -2147483649})", "-2147483649 is not a 32-bit whole number"},
        {R"({"int": 1.5})", "1.5 is not a 32-bit whole number"},
        {R"({"float": "x"})", "is not a number"},
        {R"({"text": 5})", "5 is not a text"},
        {R"({"double": 5})", "\"double\" is not a type"},
        {R"(7)", "not {type: value}"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The bad entry stands between two good ones, and both must still load. With neither a
        // version nor a check the text counts as an old file, so no sum has to be made for it.
        const std::string text =
            std::string(R"({"values": {"cash": {"int": 500}, "bad": )") + c.entry + R"(, "star1": {"float": 0.75}}})";
        writeText(dir.file(), text);
        Recorder rec;
        PrefsStore store(dir.file(), &rec.log);
        EXPECT_EQ(store.getInt("cash"), 500) << c.entry;
        EXPECT_EQ(store.getFloat("star1"), 0.75f) << c.entry;
        EXPECT_FALSE(store.hasKey("bad")) << c.entry;
        ASSERT_EQ(rec.logs.size(), 1u) << c.entry << "\n" << rec.all();
        const std::string message = rec.logs[0]["message"];
        EXPECT_EQ(rec.logs[0]["level"], "warning");
        EXPECT_NE(message.find(dir.file().string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The file with the value that was left out is kept.
        ASSERT_TRUE(store.setAside());
        // setAside() names the kept file, which must match the input byte for byte, including the
        // entry that was not loaded.
        EXPECT_EQ(readText(*store.setAside()), text);
    }
}

// Two saves: the file holds the second, the previous generation the first.
struct TwoGenerations {
    TempDir dir;
    std::string latest, earlier;
    // The store is local to the constructor, so none is open on the folder when a test rewrites
    // the files and opens its own. EXPECT is used because ASSERT returns from the function, which
    // a constructor does not allow.
    TwoGenerations() {
        PrefsStore store(dir.file(), nullptr);
        store.setInt("cash", 8000);
        store.setFloat("star1", 0.75f);
        store.setString("LastTimeOpen", "638712345678901234");
        store.setInt("unlockedlevel", 2);
        EXPECT_TRUE(store.save());
        store.setInt("cash", 17000);
        store.setFloat("star2", 0.5f);
        store.setInt("unlockedlevel", 3);
        EXPECT_TRUE(store.save());
        latest = readText(dir.file());
        earlier = readText(dir.previous());
    }
};

// Parses without touching the disk. A bad text is recorded as a failure and gives empty values, as
// ASSERT cannot be used in a function that returns something.
PrefsStore::Values valuesOf(const std::string& text) {
    std::string error;
    auto v = PrefsStore::parse(text, error);
    EXPECT_TRUE(v) << error;
    return v ? *v : PrefsStore::Values{};
}

// Damages each byte of the latest file in six ways and opens a store on the result. The only
// outcomes allowed are the complete latest values or the complete earlier ones, never a mixture,
// an altered value or an empty store.
TEST(PrefsRecovery, EveryFlippedByteOfTheFileGivesTheLatestOrThePreviousSaveNeverDefaults) {
    TwoGenerations g;
    const auto latest = valuesOf(g.latest);
    const auto earlier = valuesOf(g.earlier);
    ASSERT_EQ(latest.at("cash"), PrefsStore::Value(17000));
    ASSERT_EQ(earlier.at("cash"), PrefsStore::Value(8000));
    int recovered = 0, intact = 0;
    for (std::size_t at = 0; at < g.latest.size(); ++at) {
        // 0x2a and 0x07 turn a space into a line break and a line break into a carriage return.
        for (unsigned char mask : {0x01, 0x20, 0x80, 0xFF, 0x2a, 0x07}) {
            std::string flipped = g.latest;
            // Some flips leave valid JSON: the 7 of 17000 is 0x37, and with mask 0x01 it becomes
            // 0x36, so the file says 16000. Only the check can tell that this is damage.
            flipped[at] = static_cast<char>(flipped[at] ^ mask);
            // Clears what the last round left, including the file set aside, so each round starts
            // from exactly two files.
            for (auto& entry : fs::directory_iterator(g.dir.path())) fs::remove(entry.path());
            writeText(g.dir.file(), flipped);
            writeText(g.dir.previous(), g.earlier);
            Recorder rec;
            PrefsStore store(g.dir.file(), &rec.log);
            ASSERT_TRUE(store.values() == latest || store.values() == earlier)
                << "byte " << at << " ^ " << int(mask) << "\n"
                << rec.all();
            if (store.values() == latest) {
                // Only a change that leaves the contents as they were: white space.
                ++intact;
                EXPECT_FALSE(store.recovered());
                EXPECT_TRUE(rec.logs.empty()) << rec.all();
            } else {
                ++recovered;
                EXPECT_TRUE(store.recovered());
                // Exactly one message for each recovery; ASSERT also protects the indexing of
                // logs[0] below.
                ASSERT_EQ(rec.logs.size(), 1u) << rec.all();
                EXPECT_EQ(rec.logs[0]["level"], "warning");
                EXPECT_NE(rec.logs[0]["message"].get<std::string>().find("went back to the previous save"),
                          std::string::npos);
                ASSERT_TRUE(store.setAside());
                EXPECT_EQ(readText(*store.setAside()), flipped);  // kept for whoever wants to look
            }
        }
    }
    // Both outcomes must have occurred, otherwise one of the branches above has checked nothing.
    EXPECT_GT(recovered, 0);
    EXPECT_GT(intact, 0);
}

TEST(PrefsRecovery, TheNextSaveAfterARecoveryKeepsTheRecoveredGenerationAsThePreviousOne) {
    TwoGenerations g;
    std::string flipped = g.latest;
    // Turns 17000 into 97000, which is still valid JSON but no longer fits the check.
    flipped[flipped.find("17000")] = '9';
    writeText(g.dir.file(), flipped);
    {
        PrefsStore store(g.dir.file(), nullptr);
        ASSERT_TRUE(store.recovered());
        EXPECT_EQ(store.getInt("cash"), 8000);
        store.setInt("cash", 9000);
        ASSERT_TRUE(store.save());
    }
    // The save did not push the damaged file into the previous slot, which would have thrown away
    // the last good generation. The block above has closed its store by now, so the reopened one
    // reads only what is on disk.
    EXPECT_EQ(readText(g.dir.previous()), g.earlier);
    PrefsStore reopened(g.dir.file(), nullptr);
    EXPECT_FALSE(reopened.recovered());
    EXPECT_EQ(reopened.getInt("cash"), 9000);
}

TEST(PrefsRecovery, WhenBothGenerationsAreDamagedTheGameStartsFromDefaultsWithOneWarning) {
    TwoGenerations g;
    // Twenty characters end inside the document, so the JSON is never closed.
    writeText(g.dir.file(), g.latest.substr(0, 20));
    writeText(g.dir.previous(), "garbage");
    Recorder rec;
    PrefsStore store(g.dir.file(), &rec.log);
    EXPECT_TRUE(store.values().empty());
    // recovered() speaks only of values taken from the previous save; starting from defaults does
    // not count.
    EXPECT_FALSE(store.recovered());
    ASSERT_EQ(rec.logs.size(), 1u) << rec.all();
    EXPECT_NE(rec.logs[0]["message"].get<std::string>().find("started from defaults"), std::string::npos);
    EXPECT_EQ(readText(g.dir.previous()), "garbage");  // nothing is written before a save
}

TEST(PrefsRecovery, AFileWrittenByANewerGameIsReadByNoneAndNeverSavedOver) {
    TempDir dir;
    // Sealed with a correct check, so the version number alone is the reason for refusing it.
    const std::string newer = sealed({{"version", 3}, {"values", {{"cash", {{"int", 1}}}}}, {"stars", 5}});
    writeText(dir.file(), newer);
    Recorder rec;
    PrefsStore store(dir.file(), &rec.log);
    EXPECT_TRUE(store.values().empty());
    ASSERT_EQ(rec.logs.size(), 1u) << rec.all();
    EXPECT_EQ(rec.logs[0]["level"], "error");
    EXPECT_NE(rec.logs[0]["message"].get<std::string>().find("newer game (format 3)"), std::string::npos);
    // Setting a value in memory is still possible, but both ways of writing must fail. Neither may
    // rotate the newer file into the previous slot, hence the last check of this test.
    store.setInt("cash", 2);
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.flush("quit"));
    EXPECT_EQ(readText(dir.file()), newer);
    EXPECT_FALSE(fs::exists(dir.previous()));
}

TEST(PrefsRecovery, TheFormatNumberIsCheckedAndOlderFilesStillLoad) {
    struct Case {
        std::string text;
        bool loads;
    };
    // The sealed entries with version 0 and with "2" as a text carry correct checks, so it is the
    // version that gets them refused. The last entry is the opposite: a good version with a wrong
    // check.
    const std::vector<Case> cases = {
        {R"({"version": 1, "values": {"cash": {"int": 5}}})", true},  // before files carried a check
        {R"({"values": {"cash": {"int": 5}}})", true},
        {sealed({{"version", 2}, {"values", {{"cash", {{"int", 5}}}}}}), true},
        {R"({"version": 2, "values": {"cash": {"int": 5}}})", false},  // a check is part of format 2
        {sealed({{"version", 0}, {"values", {{"cash", {{"int", 5}}}}}}), false},
        {sealed({{"version", "2"}, {"values", {{"cash", {{"int", 5}}}}}}), false},
        {R"({"version": 2, "check": "00000000", "values": {"cash": {"int": 5}}})", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeText(dir.file(), c.text);
        PrefsStore store(dir.file(), nullptr);
        // No previous save exists here, so a refused file leaves the key missing and getInt gives
        // 0.
        EXPECT_EQ(store.getInt("cash"), c.loads ? 5 : 0) << c.text;
        EXPECT_EQ(store.setAside().has_value(), !c.loads) << c.text;
    }
}

// Whatever stands where the file should be and cannot be read as the store (a folder, a
// pipe, a device, a file too large or nested too deep, a file the player may not read)
// is kept aside like a damaged file: the previous generation is read, with one
// warning, and the next save has its own name free.
TEST(PrefsFolder, WhatCannotBeReadAsTheStoreIsKeptAsideAndThePreviousSaveIsRead) {
    const std::string previous = R"({"values": {"cash": {"int": 5}}})";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* why;
    };
    // The brackets balance, so the depth is the only thing wrong with this text.
    const std::string deep = "{\"values\":" + std::string(70000, '[') + std::string(70000, ']') + "}";
    // A plain open of the pipe would wait for a writer, and reading /dev/zero to its end would
    // never finish, so a store that simply read whatever it found would hang here.
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }, "it is a folder"},
        {"a pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "it is a pipe"},
        {"an endless device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "it is a device"},
        {"a file of 100 MB",
         [](const fs::path& f) {
             std::ofstream out(f, std::ios::binary);
             // Valid JSON with cash 9, so reading it despite its size would show up as 9 where 5
             // is expected.
             out << R"({"values": {"cash": {"int": 9}}, "pad": ")";
             // Far past the limit on purpose.
             out << std::string(100'000'000, 'x') << "\"}";  // NOLINT(bugprone-string-constructor)
         },
         "larger than the 4 MiB"},
        {"70,000 levels deep", [&](const fs::path& f) { writeText(f, deep); }, "nested deeper than 256"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make(dir.file());
        writeText(dir.previous(), previous);
        Recorder rec;
        PrefsStore store(dir.file(), &rec.log);
        EXPECT_EQ(store.getInt("cash"), 5) << c.name;
        ASSERT_EQ(rec.logs.size(), 1u) << c.name << "\n" << rec.all();
        const std::string message = rec.logs[0]["message"];
        EXPECT_EQ(rec.logs[0]["level"], "warning") << message;
        EXPECT_NE(message.find(dir.file().string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.why), std::string::npos) << message;
        EXPECT_NE(message.find("went back to the previous save"), std::string::npos) << message;
        ASSERT_TRUE(store.setAside()) << c.name;
        store.setInt("cash", 6);
        // Saving works only if the name is really free again; a folder left there, for one, could
        // not be replaced by a file.
        EXPECT_TRUE(store.save()) << c.name << "\n" << rec.all();
        EXPECT_EQ(valuesOf(readText(dir.file())).at("cash"), PrefsStore::Value(6)) << c.name;
        // symlink_status looks at the link itself, so the device case checks the link that was
        // moved and not /dev/zero.
        EXPECT_TRUE(fs::exists(fs::symlink_status(*store.setAside()))) << c.name;  // nothing thrown away
        EXPECT_EQ(readText(dir.previous()), previous) << c.name;
    }

    // A file without read permission, for a player who is not root: the player owns the
    // folder, so the file can still be set aside.
    TempDir locked;
    writeText(locked.file(), R"({"values": {"cash": {"int": 7}}})");
    writeText(locked.previous(), previous);
    // The owner may write but not read, so opening the file for reading fails with "Permission
    // denied" for anyone but root.
    fs::permissions(locked.file(), fs::perms::owner_write);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The child will run as this id. Owning the folder lets it rename the file, which depends
        // on the folder's rights and not on the file's; the file itself stays with root, so it
        // remains unreadable to the child.
        ASSERT_EQ(::chown(locked.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(locked.previous().c_str(), 65534, 65534), 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        Recorder r;
        PrefsStore s(locked.file(), &r.log);
        ::_exit(s.getInt("cash") == 5 && r.logs.size() == 1 &&
                        r.logs[0]["message"].get<std::string>().find("Permission denied") != std::string::npos &&
                        s.setAside()
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child's rename happened in the shared file system, so the parent sees that the name is
    // free.
    EXPECT_FALSE(fs::exists(locked.file()));
}

TEST(PrefsFolder, AReadOnlyFolderKeepsItsFilesAndSaysWhatFailedTruthfully) {
    TempDir dir;
    writeText(dir.file(), "torn {");
    const int result = withoutWriteAccess(dir.path(), [&] {
        Recorder rec;
        PrefsStore store(dir.file(), &rec.log);
        if (rec.logs.size() != 1) return false;
        const std::string message = rec.logs[0]["message"];
        // The rename failed: no "kept it as".
        if (message.find("kept it as") != std::string::npos) return false;
        if (message.find("could not move it aside") == std::string::npos) return false;
        // The rename was refused, so there is no kept file to name, and the store must not claim
        // one.
        if (store.setAside()) return false;
        store.setInt("cash", 1);
        return !store.save();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readText(dir.file()), "torn {");

    // A folder that does not exist yet, under a parent that cannot take it.
    TempDir parent;
    const fs::path nested = parent.path() / "StuntRun" / "prefs.json";
    const int nestedResult = withoutWriteAccess(parent.path(), [&] {
        Recorder rec;
        PrefsStore store(nested, &rec.log);
        store.setInt("cash", 1);
        // save() runs before the count is read, so opening the store and failing to save may
        // together produce just one message.
        if (store.save() || rec.logs.size() != 1) return false;
        const std::string message = rec.logs[0]["message"];
        return message.find("cannot create the folder " + nested.parent_path().string()) != std::string::npos;
    });
    EXPECT_EQ(nestedResult, 0);
}

TEST(PrefsFolder, ASecondGameOnTheSameFolderIsToldSoReadsTheStoreAndSavesNothing) {
    TempDir dir;
    // Stays open for the whole test, since the second store is refused only while this one is
    // using the folder.
    PrefsStore first(dir.file(), nullptr);
    first.setInt("cash", 100);
    ASSERT_TRUE(first.save());
    const std::string saved = readText(dir.file());
    // Another process, as a second copy of the game would be.
    const pid_t child = ::fork();
    if (child == 0) {
        Recorder rec;
        PrefsStore second(dir.file(), &rec.log);
        bool ok = second.getInt("cash") == 100 && !second.refusal().empty();
        // The size is tested before logs[0] is touched, so a missing message ends in exit status 1
        // and not in a crash.
        ok = ok && rec.logs.size() == 1 && rec.logs[0]["level"] == "error" &&
             rec.logs[0]["message"].get<std::string>().find("another game is using the preferences") !=
                 std::string::npos;
        second.setInt("cash", 5);
        ok = ok && !second.save();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The bytes are compared, not just the value, so even a rewrite with the same contents in
    // another layout would be noticed.
    EXPECT_EQ(readText(dir.file()), saved);
    first.setInt("cash", 200);
    EXPECT_TRUE(first.save());  // the first game saves as before
}

TEST(PrefsFolder, TemporaryFilesLeftByACrashAreRemovedAtTheNextStartOnly) {
    TempDir dir;
    // Two shapes of temporary name, plain and with a numbered ending; both must go, while the
    // unrelated notes.txt stays.
    for (const char* name : {"prefs.json.tmp", "prefs.json.tmp123-4"}) writeText(dir.path() / name, "half a sa");
    writeText(dir.path() / "notes.txt", "mine");
    {
        PrefsStore first(dir.file(), nullptr);
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp"));
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.json.tmp123-4"));
        EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
        // While a game runs, a second one leaves the first game's files alone.
        writeText(dir.path() / "prefs.json.tmp999-0", "being written");
        // The name has the same shape as the one removed above, so it survives only because the
        // first store is still open.
        PrefsStore second(dir.file(), nullptr);
        EXPECT_TRUE(fs::exists(dir.path() / "prefs.json.tmp999-0"));
    }
}

}  // namespace
