#include "builder/hud.h"

#include <string>

#include "builder/scene_json.h"

namespace builder {

json hud() {
    json canvas = obj("Canvas");
    add(canvas, {{"type", "Canvas"}});
    const json white = {1, 1, 1};

    // The in-game display: health with the silhouette, time, progress, pause.
    json game = ui("GamePlayUI", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    json& healthBack = child(game, ui("HealthBack", {40, -40, 0}, rect({0, 1}, {0, 1}, {0, 1}, {300, 26})));
    add(healthBack, image({0, 0, 0, 0.45}, "bar"));
    game["children"].push_back(ui("HealthBar", {42, -42, 0}, rect({0, 1}, {0, 1}, {0, 1}, {296, 22})));
    add(game["children"].back(), image({0.25, 0.85, 0.3}, "bar", "horizontal"));
    json& silhouette = child(game, ui("CarImage", {360, -30, 0}, rect({0, 1}, {0, 1}, {0, 1}, {80, 46})));
    add(silhouette, image({1, 1, 1}, "car"));
    json& timeBack = child(game, ui("TimeBack", {0, -40, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {300, 26})));
    add(timeBack, image({0, 0, 0, 0.45}, "bar"));
    game["children"].push_back(ui("TimeBar", {0, -42, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {296, 22})));
    add(game["children"].back(), image({0.3, 0.75, 1.0}, "bar", "horizontal"));
    // Empty until the countdown starts at ignition.
    game["children"].push_back(label("TimeLabel", {0, -90, 0}, {200, 50}, "", 40));
    game["children"].back()["components"][0] = rect({0.5, 1}, {0.5, 1}, {0.5, 1}, {200, 50});
    json& progress = child(game, ui("Progress", {0, -150, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {540, 10})));
    add(progress, image({1, 1, 1, 0.5}, "bar"));
    json& pointer =
        child(progress, ui("ProgressPointer", {-262.5, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {26, 26})));
    add(pointer, image({1, 0.85, 0.2}, "circle"));
    json& speedBack = child(game, ui("Speedometer", {40, -84, 0}, rect({0, 1}, {0, 1}, {0, 1}, {200, 64})));
    add(speedBack, image({0, 0, 0, 0.45}, "panel"));
    json speed = label("Speed", {-25, 0, 0}, {120, 60}, "0", 44);
    add(speed, {{"type", "SpeedReadout"}});
    speedBack["children"].push_back(speed);
    speedBack["children"].push_back(label("Unit", {55, -6, 0}, {80, 40}, "km/h", 22, {0.85, 0.85, 0.85}));
    json& pauseButton = child(game, ui("PauseButton", {-50, -50, 0}, rect({1, 1}, {1, 1}, {0.5, 0.5}, {70, 70})));
    add(pauseButton, image(white, "pause"));
    add(pauseButton, click("gm", "GameManager", "pause"));
    // Flips the view between the chase camera and the free orbit camera.
    json& viewButton = child(game, ui("ViewButton", {-140, -50, 0}, rect({1, 1}, {1, 1}, {0.5, 0.5}, {90, 70})));
    add(viewButton, image({0.2, 0.25, 0.35, 0.8}, "panel"));
    add(viewButton, click("MainCamera", "CamSwitcher", "ChangeCam"));
    viewButton["children"].push_back(label("Caption", {0, 0, 0}, {90, 70}, "VIEW", 24));
    canvas["children"].push_back(game);

    // The driving controls, shown at ignition.
    json controls = ui("CarControls", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    controls["active"] = false;
    auto touchButton = [](const std::string& name, json pos, json anchor, const std::string& picture,
                          const std::string& role) {
        json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, {130, 130}));
        add(b, image({1, 1, 1, 0.85}, picture));
        add(b, {{"type", "TouchButton"}, {"role", role}});
        return b;
    };
    controls["children"].push_back(touchButton("SteerLeft", {100, 110, 0}, {0, 0}, "arrow_left", "steerLeft"));
    controls["children"].push_back(touchButton("SteerRight", {260, 110, 0}, {0, 0}, "arrow_right", "steerRight"));
    // The steering-wheel mode's wheel, where the steer buttons sit; the input feeder
    // shows it, or the buttons, for the mode the player chose.
    json wheel = ui("SteeringWheel", {190, 170, 0}, rect({0, 0}, {0, 0}, {0.5, 0.5}, {260, 260}));
    wheel["active"] = false;
    add(wheel, image({1, 1, 1, 0.85}, "wheel"));
    add(wheel, {{"type", "SteeringWheel"}});
    controls["children"].push_back(wheel);
    controls["children"].push_back(touchButton("Throttle", {-100, 110, 0}, {1, 0}, "pedal_gas", "throttle"));
    controls["children"].push_back(touchButton("Brake", {-260, 110, 0}, {1, 0}, "pedal_brake", "brake"));
    // The boost button: a double tap (the second finger going down) starts a boost, the
    // finger lifting ends it; the bar under it shows the nitro left.
    json& boostButton =
        child(controls, ui("BoostButton", {-180, 290, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {120, 120})));
    add(boostButton, image({1, 1, 1, 0.9}, "race"));
    add(boostButton, {{"type", "UiButton"}, {"normalPicture", "race"}, {"pressedPicture", "glow"}});
    add(boostButton, {{"type", "PointerBinding"},
                      {"down",
                       {{{"target", "Canvas/CarControls/BoostButton"},
                         {"component", "DoubleClickTest"},
                         {"handler", "startClick"}}}}});
    add(boostButton, {{"type", "DoubleClickTest"},
                      {"boostrace", "Canvas/CarControls/BoostButton"},
                      {"BoostBar", "Canvas/CarControls/BoostBar"},
                      {"mb", "MainCamera"}});
    json& boostBack = child(controls, ui("BoostBack", {-180, 214, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {124, 18})));
    add(boostBack, image({0, 0, 0, 0.45}, "bar"));
    boostBack["components"].back()["raycastTarget"] = false;
    json& boostBar = child(controls, ui("BoostBar", {-180, 214, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {120, 14})));
    add(boostBar, image({1.0, 0.55, 0.1}, "bar", "horizontal"));
    boostBar["components"].back()["raycastTarget"] = false;
    canvas["children"].push_back(controls);

    canvas["children"].push_back(
        button("IgnitionButton", {0, 140, 0}, {300, 110}, {0.2, 0.75, 0.3}, "START", "StartEngine", {0.5, 0}));

    json bust = label("Bust", {0, 60, 0}, {700, 120}, "WRECKED!", 96, {1, 0.25, 0.2});
    bust["active"] = false;
    canvas["children"].push_back(bust);
    json timeOver = label("TimeOver", {0, -40, 0}, {700, 120}, "TIME OVER", 90, {1, 0.85, 0.2});
    timeOver["active"] = false;
    canvas["children"].push_back(timeOver);

    json pause = panel("Pause", "PAUSED", {0.1, 0.12, 0.2, 0.9});
    pause["children"].push_back(button("Resume", {0, 40, 0}, {320, 80}, {0.2, 0.7, 0.3}, "RESUME", "unpause"));
    pause["children"].push_back(button("Restart", {0, -60, 0}, {320, 80}, {0.95, 0.6, 0.15}, "RESTART", "replay"));
    pause["children"].push_back(button("MenuButton", {0, -160, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(pause);

    json complete = panel("MissionComplete", "LEVEL COMPLETE", {0.1, 0.3, 0.15, 0.92});
    json& star = child(complete, ui("Star", {0, 60, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {120, 120})));
    add(star, image({1, 0.85, 0.15}, "star", "radial"));
    complete["children"].push_back(label("Reward", {0, -30, 0}, {400, 60}, "$0", 44, {1, 0.95, 0.5}));
    complete["children"].push_back(button("Next", {170, -140, 0}, {160, 80}, {0.2, 0.7, 0.3}, "NEXT", "next"));
    complete["children"].push_back(button("Restart", {0, -140, 0}, {160, 80}, {0.95, 0.6, 0.15}, "AGAIN", "replay"));
    complete["children"].push_back(
        button("MenuButton", {-170, -140, 0}, {160, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(complete);

    json fail = panel("MissionFail", "MISSION FAILED", {0.35, 0.08, 0.08, 0.92});
    fail["children"].push_back(button("Restart", {0, 0, 0}, {320, 80}, {0.95, 0.6, 0.15}, "TRY AGAIN", "replay"));
    fail["children"].push_back(button("MenuButton", {0, -110, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(fail);

    // The game stands still behind this panel until the first boost, so it says how to go on.
    json tutorial = panel("NosTutorial", "BOOST!", {0.1, 0.1, 0.3, 0.85});
    tutorial["children"].push_back(label("Hint", {0, 40, 0}, {520, 60}, "Double-tap the boost button", 34));
    tutorial["children"].push_back(
        label("HowToGoOn", {0, -20, 0}, {520, 50}, "(double-click it with a mouse)", 26, {0.85, 0.85, 1}));
    tutorial["children"].push_back(
        label("Ends", {0, -90, 0}, {520, 50}, "Your first boost starts the race again", 26, {1, 0.85, 0.4}));
    canvas["children"].push_back(tutorial);
    return canvas;
}

}  // namespace builder
