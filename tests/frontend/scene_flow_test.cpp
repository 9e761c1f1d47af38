// Moving between screens: Load2 stores the level for the scene it asks for, and the
// links the game may hand to the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/runtime.h"
#include "frontend/Menu.h"
#include "platform/content/scene_files.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

namespace {

namespace fs = std::filesystem;

// Notes the level stored when its scene is created.
class LevelReader : public platform::Component {
    STUNT_COMPONENT(LevelReader)
public:
    static void describe(platform::ClassBuilder<LevelReader>&) {}
    // Static, because the scene creates the component and the test holds no pointer to it. It
    // stays -1 if no LevelReader was created.
    static inline int seen = -1;
    // Reads at creation, so a level stored after the new scene's objects are made would be seen as
    // the old value.
    void onCreated() override { seen = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel); }
};

TEST(MenuLoader, Load2AsksForScene10AndTheLevelIsStoredWhenItStarts) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-load2-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // The runtime gets the shipped configuration but just the two small scenes written below.
    fs::copy(fs::path(STUNT_CONTENT_DIR) / "config", dir / "config", fs::copy_options::recursive);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the runtime reads it.
    std::ofstream(dir / "scenes" / "scene10.json")
        << R"({"objects": [{"name": "L", "components": [{"type": "LevelReader"}]}]})";
    std::ofstream(dir / "scenes" / "picker.json")
        << R"({"objects": [{"name": "P", "components": [{"type": "Menu"}]}]})";
    {
        // The runtime lives in an inner block, so it is gone before its content directory is
        // removed.
        app::RuntimeOptions options;
        options.contentDir = dir;
        app::Runtime runtime(options);
        // The type has to be registered before scene10 is loaded, since the scene names it by its
        // string.
        runtime.registry().add<LevelReader>();
        platform::Engine& engine = runtime.engine();
        engine.scenes().load("picker");
        // load only asks for the scene; the tick carries the request out.
        engine.tick(1.0 / 60);
        ASSERT_EQ(engine.activeScene().name(), "picker");
        // Starts from a level other than 4, so the 4 seen by the reader can come from nowhere but
        // Load2.
        runtime.prefs().setInt(state::kCurrentLevel, 1);
        auto* menu = engine.findComponent<Menu>();
        ASSERT_NE(menu, nullptr);
        menu->Load2(4);
        EXPECT_EQ(engine.activeScene().name(), "picker") << "the load waits for the end of the frame";
        engine.tick(1.0 / 60);
        EXPECT_EQ(engine.activeScene().name(), "scene10");
        EXPECT_EQ(LevelReader::seen, 4);
        EXPECT_EQ(runtime.prefs().getInt(state::kCurrentLevel), 4);
    }
    fs::remove_all(dir);
}

// The first half tests the check by itself, the second the path through openURL, where a refused
// address is traced but does not reach the opener.
TEST(Links, OnlyHttpsAddressesOfAPublicPlainHostAreHandedToTheSystem) {
    struct Case {
        std::string url;
        bool openable;
    };
    const std::string page = "https://stuntrun.example/";
    // The length limit is tested on both sides: the page is 25 bytes, so 1975 letters make 2000,
    // which passes, and one more is refused. The message prints 80 characters at most, to keep the
    // 200,000-byte case out of the log.
    for (const Case& c : {
             Case{"https://stuntrun.example/games/stuntrun", true},
             Case{"https://example.com", true},
             Case{"https://my-studio.example/privacy?from=menu#top", true},
             Case{page + std::string(2000 - page.size(), 'a'), true},
             Case{page + std::string(2001 - page.size(), 'a'), false},
             Case{page + std::string(200'000, 'a'), false},
             Case{"http://example.com", false},
             Case{"file:///etc/passwd", false},
             Case{"javascript:alert(1)", false},
             Case{"https://", false},
             Case{"https:///path", false},
             Case{"HTTPS://example.com", false},
             Case{" https://example.com", false},
             Case{"", false},
             Case{"https://exa mple.com", false},
             Case{"https://example.com/\n--flag", false},
             Case{"https://example.com/\x7f", false},
             Case{"https://user@evil.example", false},
             Case{"https://evil.example\\.stuntrun.example/", false},
             Case{"https://stuntrun.example/games\\stuntrun", false},
             // A Cyrillic "a" in the host, and the direction marks that turn the rest of
             // the address around as it is shown.
             Case{"https://stuntrun.ex\xd0\xb0mple/", false},
             Case{"https://stuntrun.example/\xe2\x80\xaegpj.exe", false},
             Case{"https://stuntrun.example/\xe2\x81\xa6x", false},
             Case{"https://stuntrun.example/caf\xc3\xa9", false},
             Case{"https://localhost:8080/", false},
             Case{"https://stuntrun.example:443/", false},
             Case{"https://localhost/", false},
             Case{"https://admin.LOCALHOST/", false},
             Case{"https://intranet/", false},
             Case{"https://127.0.0.1/", false},
             Case{"https://10.0.0.0x1/", false},
             Case{"https://[::1]/", false},
             Case{"https://stuntrun..example/", false},
             Case{"https://.stuntrun.example/", false},
             Case{"https://stuntrun.example./", false},
             Case{"https://-stuntrun.example/", false},
             Case{"https://stuntrun-.example/", false},
             Case{"https://stunt_run.example/", false},
             Case{"https://stuntrun%2Eexample/", false},
         })
        EXPECT_EQ(platform::isOpenableUrl(c.url), c.openable) << c.url.substr(0, 80);

    platform::Trace trace;
    std::vector<nlohmann::json> seen;
    trace.setSink([&](const nlohmann::json& e) { seen.push_back(e); });
    platform::Application app(trace);
    std::vector<std::string> opened;
    // Stands in for the system's opener, so the test opens no browser; returning true reports
    // success.
    app.setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    app.openURL("https://example.com/privacy");
    app.openURL("file:///etc/passwd");
    // Two-byte letters from byte 25 on: byte 200 falls inside one, so the cut is at 199.
    std::string huge = page;
    while (huge.size() < 200'000) huge += "\xc3\xa9";
    app.openURL(huge);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].contains("refused"));
    EXPECT_EQ(seen[1]["refused"], true);
    EXPECT_EQ(seen[1]["url"], "file:///etc/passwd");
    // A length is traced just for an address that was cut, so its presence tells a reader that the
    // url field is not whole.
    EXPECT_FALSE(seen[1].contains("length"));
    EXPECT_EQ(seen[2]["refused"], true);
    // 199 bytes are the 25 of the page and 87 whole two-byte letters. A cut at 200 would leave
    // half a letter, which is not valid UTF-8.
    EXPECT_EQ(seen[2]["url"], huge.substr(0, 199));
    EXPECT_EQ(seen[2]["length"], huge.size());
}

// The screens link only to our own site's pages, and the game opens every one of them.
TEST(Links, TheShippedScenesLinkOnlyToOurOwnPages) {
    std::vector<std::string> links;
    // A lambda can't name itself, so it is held in a std::function that it captures by reference.
    // Looping over a JSON object visits its values, so links are found at any depth.
    const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& value) {
        if (value.is_string() && value.get_ref<const std::string&>().find("://") != std::string::npos)
            links.push_back(value.get<std::string>());
        else if (value.is_structured())
            for (const nlohmann::json& item : value) collect(item);
    };
    for (const fs::directory_entry& file : fs::directory_iterator(fs::path(STUNT_CONTENT_DIR) / "scenes"))
        collect(nlohmann::json::parse(std::ifstream(file.path())));
    // With no links found the loop below would pass without testing anything.
    ASSERT_FALSE(links.empty());
    for (const std::string& link : links) {
        // The closing slash is part of the prefix: without it a longer host that merely begins
        // with ours would pass.
        EXPECT_TRUE(link.starts_with("https://stuntrun.example/")) << link;
        EXPECT_TRUE(platform::isOpenableUrl(link)) << link;
    }
}

}  // namespace
