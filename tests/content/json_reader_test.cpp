// The quick JSON reader makes the very document the full reader makes, or leaves the
// text to it; it never takes what the full reader refuses.
#include "platform/core/json_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;

// Same values and the same number types, all the way down.
void expectSame(const json& a, const json& b, const std::string& where) {
    // Types are compared before values because the library counts 1 and 1.0 as equal, which would
    // hide a number read as the wrong kind. An ASSERT leaves only the current call, so after a
    // fault deep down the outer loops carry on with the remaining members.
    ASSERT_EQ(a.type(), b.type()) << where;
    if (a.is_object()) {
        ASSERT_EQ(a.size(), b.size()) << where;
        // Both iterators move together and only ia is tested against its end, so the size check
        // above is what keeps ib in range. Objects keep their keys sorted, so equal key sets line
        // up whatever order the text had.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            ASSERT_EQ(ia.key(), ib.key()) << where;
            expectSame(*ia, *ib, where + "." + ia.key());
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << where;
        for (std::size_t i = 0; i < a.size(); ++i) expectSame(a[i], b[i], where + "[" + std::to_string(i) + "]");
    } else {
        ASSERT_EQ(a, b) << where;
        if (a.is_number_float()) {
            EXPECT_EQ(a.get<double>(), b.get<double>()) << where;
        }
    }
}

// What the quick reader does with `text`: it agrees with the full reader or passes.
void checkAgainstFullReader(const std::string& text, bool mustTake = false) {
    // With mustTake false the quick reader may decline a text the full reader accepts. With it
    // true, declining is a failure too.
    json quick;
    const bool took = platform::readJsonQuickly(text, quick);
    json full;
    bool fullTook = true;
    try {
        // The library's parser is the judge: it throws on bad text, and that becomes a plain flag
        // to set beside the quick reader's answer.
        full = json::parse(text);
    } catch (const json::exception&) {
        fullTook = false;
    }
    if (!fullTook) {
        // There is no document to compare here, so all that matters is that the quick reader
        // declined as well.
        EXPECT_FALSE(took) << "took what the full reader refuses: " << text;
        return;
    }
    if (mustTake) {
        EXPECT_TRUE(took) << text;
    }
    if (took) expectSame(quick, full, text);
}

TEST(JsonReader, AgreesWithTheFullReaderOnEveryKindOfValue) {
    // The long integers sit on the edges of 64 bits: 18446744073709551615 is the largest unsigned
    // value and -9223372036854775808 the lowest signed one. Their neighbours one step further out
    // no longer fit and become floating point, so the type check in expectSame matters most here.
    const char* wellFormed[] = {
        R"({"a": 1, "b": -2, "c": 0, "d": -0, "e": 1.5, "f": -0.25, "g": 1e3, "h": 2E-2, "i": 1.0})",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
        R"([0.1, 0.30000000000000004, 123456789.123456789, 5e-324, 1.7976931348623157e308])",
        R"({"z": 1, "a": 2, "z": 3})",  // a key twice: the last one counts
        R"("plain \" \\ \/ \b \f \n \r \t")",
        R"(["\u0041\u00e9\u20ac", "\ud83d\ude00", "caf\u00E9"])",
        "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\"]",
        " \t\r\n{ \"a\" : [ true , false , null ] , \"b\" : { } , \"c\" : [ ] } \n"};
    for (const char* text : wellFormed) checkAgainstFullReader(text, true);
    // A hundred levels must be taken. The 300 levels tried further down may be left to the full
    // reader, so the quick reader is free to limit its depth between the two.
    checkAgainstFullReader(std::string(100, '[') + std::string(100, ']'), true);
    // Faults of every kind, and what the quick reader leaves to the full one.
    const char* others[] = {"\xEF\xBB\xBF{\"bom\": 1}",
                            "",
                            "   ",
                            "{",
                            "[1,]",
                            "{\"a\":1,}",
                            "{\"a\" 1}",
                            "[01]",
                            "[1.]",
                            "[.5]",
                            "[1e]",
                            "[+1]",
                            "[-]",
                            "[1e400]",
                            "[-1e400]",
                            "[1e-400]",
                            "[tru]",
                            "[nul]",
                            "{\"a\":1} x",
                            "[\"\x01\"]",
                            "[\"a\\x\"]",
                            "[\"\\ud800\"]",
                            "[\"\\udc00\"]",
                            "[\"\\ud800\\u0041\"]",
                            "[\"\\u12\"]",
                            "[\"\xC0\xAF\"]",
                            "[\"\xED\xA0\x80\"]",
                            "[\"\xF4\x90\x80\x80\"]",
                            "[\"\xE2\x82\"]",
                            "[\"open"};
    // Where the full reader refuses a text, the quick one must decline. Where it accepts one, such
    // as the object behind a byte order mark, the quick one may decline or must give the same
    // document.
    for (const char* text : others) checkAgainstFullReader(text);
    // The length is passed because the text holds a zero byte; without it the string would end
    // after "[1," and test something else.
    checkAgainstFullReader(std::string("[1,\0 2]", 7));
    checkAgainstFullReader(std::string(300, '[') + std::string(300, ']'));
    // One closing bracket short: reaching the end of the text with a list still open must not
    // count as success.
    checkAgainstFullReader(std::string(100, '[') + std::string(99, ']'));
}

TEST(JsonReader, TakesEveryFileTheGameShipsAsTheFullReaderReadsIt) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(STUNT_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands both readers the file's own bytes, with no line ending translated on
        // the way.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json quick;
        // Stricter than agreement: declining a shipped file fails the test, even when the full
        // reader could read it.
        ASSERT_TRUE(platform::readJsonQuickly(text.str(), quick)) << entry.path();
        expectSame(quick, json::parse(text.str()), entry.path().string());
        ++files;
    }
    // With a wrong or empty folder the loop would check nothing and pass, so a minimum number of
    // files is required.
    EXPECT_GT(files, 5);
}

}  // namespace

namespace {

TEST(JsonReader, LeavesOutThePartsAGateClosesAndCountsTheObjectsInThem) {
    auto leaveOut = [] {
        // In order: the key of the gate, the test that says its value is shut, the keys left out
        // behind a shut gate, the one among them whose entries are counted, the key that makes a
        // read give up, and the empty tally. Each read fills its own tally, so each gets a fresh
        // one.
        return platform::JsonLeaveOut{
            "gate", [](const json& v) { return v == "shut"; }, {"children", "parts"}, "children", "stop", {}};
    };
    const std::string text = R"({"objects": [
        {"gate": "shut", "children": [{"name": "a", "children": [{"name": "b"}, 3]}, {"name": "c"}],
         "parts": [{"children": [{"name": "not counted"}]}], "name": "Shut"},
        {"gate": "open", "children": [{"name": "d"}], "name": "Open"},
        {"children": [{"name": "e"}], "gate": "shut", "name": "GateAfter"}]})";
    auto leave = leaveOut();
    json doc;
    ASSERT_TRUE(platform::readJsonQuickly(text, doc, &leave));
    const json& shut = doc["objects"][0];
    EXPECT_EQ(shut["children"], json::array());
    EXPECT_EQ(shut["parts"], json::array());
    EXPECT_EQ(shut["name"], "Shut");
    // Two entries, for the shut object and the one whose gate came late; the open object gets
    // none.
    ASSERT_EQ(leave.tally.size(), 2u);
    // The tally is keyed by the address of the object inside doc, so it can be looked up only
    // while doc stays where it is and is not copied. The "not counted" entry lies under parts,
    // which is skipped without counting.
    EXPECT_EQ(leave.tally.at(&shut.get_ref<const json::object_t&>()), 4u);  // a, b, 3 and c
    EXPECT_EQ(doc["objects"][1]["children"].size(), 1u);
    // The gate came after the children: they are read, and nothing is counted for them.
    const json& late = doc["objects"][2];
    EXPECT_EQ(late["children"].size(), 1u);
    EXPECT_EQ(leave.tally.at(&late.get_ref<const json::object_t&>()), 0u);

    // A part that needs the whole document, or a fault inside one, leaves it to a full read.
    for (const char* other :
         {R"({"gate": "shut", "children": [{"stop": "T"}]})", R"({"gate": "shut", "children": [1,]})",
          R"({"gate": "shut", "children": {"name": "x"}})"}) {
        auto l = leaveOut();
        json d;
        EXPECT_FALSE(platform::readJsonQuickly(other, d, &l)) << other;
        // In all three texts the gate is already shut when the read gives up, yet no half-made
        // count may remain, since the full read that follows makes other objects.
        EXPECT_TRUE(l.tally.empty()) << other;
    }
}

}  // namespace
