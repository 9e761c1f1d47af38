// Script lines as the parser reads them: words, comments, quoted texts, and the
// message a bad line gets.
#include "app/script.h"

#include <gtest/gtest.h>

#include "app/runtime.h"
#include "app/script_check.h"
#include "platform/input/input_model.h"
#include "tests/support/test_runtime.h"

namespace {

TEST(ScriptWords, QuotesHoldBlanksAndHashesAndCommentsEndTheLine) {
    // Quotes may open inside a word and join what they hold to it, so a"b c"d is the one word ab
    // cd. A quoted nothing is still a word, while blanks, tabs and a closing carriage return only
    // separate.
    const struct {
        std::string line;
        std::vector<std::string> words;
    } cases[] = {
        {"at 0 prefs text name Ann", {"at", "0", "prefs", "text", "name", "Ann"}},
        {"at 0 prefs text name \"Ann Lee #1\"  # the player", {"at", "0", "prefs", "text", "name", "Ann Lee #1"}},
        {"at 1 axis \"Mouse ScrollWheel\" 1", {"at", "1", "axis", "Mouse ScrollWheel", "1"}},
        {R"(at 0 prefs text q "say \"hi\" \\ bye")", {"at", "0", "prefs", "text", "q", R"(say "hi" \ bye)"}},
        {"at 0 prefs text empty \"\"", {"at", "0", "prefs", "text", "empty", ""}},
        {"\tat\t2   quit\r", {"at", "2", "quit"}},
        {"# only a comment", {}},
        {"at 0 prefs text path a\"b c\"d", {"at", "0", "prefs", "text", "path", "ab cd"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(app::splitScriptLine(c.line, words, error)) << c.line << ": " << error;
        EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST(ScriptWords, AnOpenQuoteIsAnErrorOfItsLine) {
    app::ScriptActions actions;
    std::vector<app::ScriptLine> lines;
    std::string error;
    // The good first line does not save the script: one bad line fails the whole parse, and the
    // message counts lines from 1.
    EXPECT_FALSE(app::parseScript("at 0 quit\nat 1 prefs text name \"Ann # Lee\n", "s.txt", actions, lines, error));
    EXPECT_NE(error.find("s.txt:2: a quote is not closed"), std::string::npos) << error;
}

TEST(ScriptWords, AQuotedValueReachesTheActionWhole) {
    app::ScriptActions actions;
    std::vector<app::ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(app::parseScript("at 0.5 prefs text name \"Ann # Lee\"\n", "s.txt", actions, lines, error)) << error;
    ASSERT_EQ(lines.size(), 1u);
    // args starts after the action's name: the time 0.5 and the word prefs are not in it.
    EXPECT_EQ(lines[0].args, (std::vector<std::string>{"text", "name", "Ann # Lee"}));
}

TEST(ScriptWords, AnAxisNameWithBlanksIsOneNameQuotedOrNot) {
    // Unquoted, the name arrives as three words before the value, so the action has to take the
    // last word as the value and join the rest with blanks.
    for (const char* line : {"at 0 axis \"Right Stick X\" 0.25", "at 0 axis Right Stick X 0.25"}) {
        test::TestRuntime rt;
        app::ScriptActions actions;
        std::vector<app::ScriptLine> lines;
        std::string error;
        ASSERT_TRUE(app::parseScript(line, "s.txt", actions, lines, error)) << error;
        app::ScriptContext ctx{rt.runtime()};
        // An action returns its error text; empty means it was done.
        EXPECT_EQ(actions.find("axis")->run(ctx, lines[0].args), "");
        rt.frames(1);
        EXPECT_FLOAT_EQ(rt.engine().services().get<platform::InputModel>().axis("Right Stick X"), 0.25f) << line;
        // Had the action taken just the first word as the name, the value would sit on an axis
        // called Right.
        EXPECT_FLOAT_EQ(rt.engine().services().get<platform::InputModel>().axis("Right"), 0.0f) << line;
    }
}

}  // namespace

namespace {

TEST(ScriptWords, CheckingScriptTextKnowsEveryActionOfTheGame) {
    // An empty result means no complaint. The check also looks at arguments, not just action
    // names: select 2 passes and select 9 is refused with its file and line, without a game being
    // run by the test.
    EXPECT_EQ(app::checkScriptText("at 0 car select 2\nat 1 autopilot lane 3\nat 2 press \"Canvas/Go\" 0.5\n"), "");
    EXPECT_NE(app::checkScriptText("at 0 car select 9\n", "s.txt").find("s.txt:1:"), std::string::npos);
    EXPECT_NE(app::checkScriptText("at 0 prefs text k \"open\n"), "");
}

}  // namespace
