#pragma once
// The game's one way to usage analytics: its moments become the service's standard
// level and tutorial events, or custom events named by the game's version and a word.
// One instance lives for the whole run (`instance`); callers skip their call when
// there is none.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"

class GameAnalytics : public platform::Component {
    STUNT_COMPONENT(GameAnalytics)
public:
    static void describe(platform::ClassBuilder<GameAnalytics>& c);

    static GameAnalytics* instance;

    ~GameAnalytics() override;

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

    void PlayGameEvent();
    void SelectedItemEvent(const std::string& _name);
    void ModeSelectionEvent(const std::string& _modeName);
    void LevelStartEvent(int _levelNUmber);
    void LevelCompleteEvent(int _levelNUmber);
    void LevelFailedEvent(int _levelNUmber);
    void TutorialStartEvent();
    void TutorialSkipEvent();
    void TutorialCompleteEvent();
    void TutorialStepsEvent(int _stepNumber);

private:
    void custom(const std::string& word);

    std::string apkVersion = "3.0.07";
    bool duplicate_ = false;
};
