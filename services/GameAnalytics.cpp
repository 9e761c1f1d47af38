/*
 * Turns the game's moments into analytics events: level and tutorial moments use the service's own
 * calls for them, the others become custom events named by the version with a word appended. The
 * first component created claims `instance` and is kept across scenes, while a later copy marks
 * itself and asks to be destroyed. The first frame trims the version and sends it alone, so names
 * built after that start with the trimmed text.
 */
#include "services/GameAnalytics.h"

#include "platform/analytics/analytics_service.h"
#include "platform/core/engine.h"

GameAnalytics* GameAnalytics::instance = nullptr;

namespace {

platform::analytics::AnalyticsService& service(platform::Engine& engine) {
    return engine.services().get<platform::analytics::AnalyticsService>();
}

// Text of blanks alone returns early, before npos could reach `substr`. For "  3.0 " the first
// kept character is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters remain.
std::string trimmed(const std::string& text) {
    const char* space = " \t\n\r\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

void GameAnalytics::describe(platform::ClassBuilder<GameAnalytics>& c) {
    c.handler("PlayGameEvent", &GameAnalytics::PlayGameEvent)
        .handler("SelectedItemEvent", &GameAnalytics::SelectedItemEvent)
        .handler("ModeSelectionEvent", &GameAnalytics::ModeSelectionEvent)
        .handler("LevelStartEvent", &GameAnalytics::LevelStartEvent)
        .handler("LevelCompleteEvent", &GameAnalytics::LevelCompleteEvent)
        .handler("LevelFailedEvent", &GameAnalytics::LevelFailedEvent)
        .handler("TutorialStartEvent", &GameAnalytics::TutorialStartEvent)
        .handler("TutorialSkipEvent", &GameAnalytics::TutorialSkipEvent)
        .handler("TutorialCompleteEvent", &GameAnalytics::TutorialCompleteEvent)
        .handler("TutorialStepsEvent", &GameAnalytics::TutorialStepsEvent);
}

GameAnalytics::~GameAnalytics() {
    // The comparison matters when a copy goes: it must leave the pointer to the kept instance
    // alone.
    if (instance == this) instance = nullptr;
}

void GameAnalytics::onCreated() {
    // A copy in a later scene goes at once, so the version event is sent once a run.
    if (instance && instance != this) {
        // Keeps `onFirstFrame` silent should it still run for a copy already given up.
        duplicate_ = true;
        engine().destroy(object());
        return;
    }
    instance = this;
    engine().keepAcrossScenes(object());
}

void GameAnalytics::onFirstFrame() {
    if (duplicate_) return;
    apkVersion = trimmed(apkVersion);
    service(engine()).customEvent(apkVersion);
}

void GameAnalytics::onDestroyed() {
    if (instance == this) instance = nullptr;
}

// Nothing is put between the two parts: with the default version `PlayGameEvent` sends
// "3.0.07Play".
void GameAnalytics::custom(const std::string& word) { service(engine()).customEvent(apkVersion + word); }

void GameAnalytics::PlayGameEvent() { custom("Play"); }
void GameAnalytics::SelectedItemEvent(const std::string& _name) { custom(_name); }
void GameAnalytics::ModeSelectionEvent(const std::string& _modeName) { custom(_modeName); }
void GameAnalytics::LevelStartEvent(int _levelNUmber) { service(engine()).levelStart(_levelNUmber); }
void GameAnalytics::LevelCompleteEvent(int _levelNUmber) { service(engine()).levelComplete(_levelNUmber); }
void GameAnalytics::LevelFailedEvent(int _levelNUmber) { service(engine()).levelFail(_levelNUmber); }
void GameAnalytics::TutorialStartEvent() { service(engine()).tutorialStart(); }
void GameAnalytics::TutorialSkipEvent() { service(engine()).tutorialSkip(); }
void GameAnalytics::TutorialCompleteEvent() { service(engine()).tutorialComplete(); }
void GameAnalytics::TutorialStepsEvent(int _stepNumber) { service(engine()).tutorialStep(_stepNumber); }
