// Moving between screens: Load2 stores the level for the scene it asks for, and the
// links the game may hand to the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    static inline int seen = -1;
    void onCreated() override { seen = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel); }
};

TEST(MenuLoader, Load2AsksForScene10AndTheLevelIsStoredWhenItStarts) {
    const fs::path dir = fs::temp_directory_path() / ("stuntrun-load2-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy(fs::path(STUNT_CONTENT_DIR) / "config", dir / "config", fs::copy_options::recursive);
    std::ofstream(dir / "scenes" / "scene10.json")
        << R"({"objects": [{"name": "L", "components": [{"type": "LevelReader"}]}]})";
    std::ofstream(dir / "scenes" / "picker.json")
        << R"({"objects": [{"name": "P", "components": [{"type": "Menu"}]}]})";
    {
        app::RuntimeOptions options;
        options.contentDir = dir;
        app::Runtime runtime(options);
        runtime.registry().add<LevelReader>();
        platform::Engine& engine = runtime.engine();
        engine.scenes().load("picker");
        engine.tick(1.0 / 60);
        ASSERT_EQ(engine.activeScene().name(), "picker");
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

TEST(Links, OnlyHttpsAddressesWithAHostAreHandedToTheSystem) {
    struct Case {
        const char* url;
        bool openable;
    };
    for (Case c :
         {Case{"https://store.example.com/app?id=com.stuntrun", true}, Case{"https://example.com", true},
          Case{"http://example.com", false}, Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
          Case{"https://", false}, Case{"https:///path", false}, Case{"HTTPS://example.com", false},
          Case{"https://exa mple.com", false}, Case{"https://example.com/\n--flag", false},
          Case{"https://user@evil.example", false}, Case{" https://example.com", false}, Case{"", false}})
        EXPECT_EQ(platform::isOpenableUrl(c.url), c.openable) << c.url;

    platform::Trace trace;
    std::vector<nlohmann::json> seen;
    trace.setSink([&](const nlohmann::json& e) { seen.push_back(e); });
    platform::Application app(trace);
    std::vector<std::string> opened;
    app.setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    app.openURL("https://example.com/privacy");
    app.openURL("file:///etc/passwd");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].contains("refused"));
    EXPECT_EQ(seen[1]["refused"], true);
}

}  // namespace
