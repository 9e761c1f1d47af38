#include "builder/hud.h"

#include <string>

#include "builder/scene_json.h"

namespace builder {

namespace {

// Watches the run just driven again (the mission's replay director).
json replayButton(json position, json size) {
    json b = button("Replay", std::move(position), size, {0.45, 0.3, 0.75}, "REPLAY", "");
    for (json& c : b["components"])
        if (c["type"] == "UiButton") c = click("gm", "ReplayDirector", "watch");
    return b;
}

// Over everything while a run is re-driven: the display and the panels stay out of sight
// and touch (the modal has no shade, so the course shows as it is), REPLAY says what is
// on, and SKIP (or the back or the default key) goes to the run's end.
json replayOverlay() {
    json overlay = ui("ReplayOverlay", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    overlay["active"] = false;
    add(overlay, image({0, 0, 0, 0}));
    add(overlay, {{"type", "ModalPanel"}, {"shade", {0, 0, 0, 0}}});
    json caption = label("Caption", {0, -kBannerBand - 40, 0}, {300, 56}, "REPLAY", 44, {1, 0.85, 0.3});
    caption["components"][0] = rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {300, 56});
    caption["components"][1]["bold"] = true;
    overlay["children"].push_back(caption);
    json skip = button("Skip", {-120, 70, 0}, {180, 80}, {0.15, 0.18, 0.25, 0.85}, "SKIP", "", {1, 0});
    for (json& c : skip["components"])
        if (c["type"] == "UiButton") c = click("gm", "ReplayDirector", "skip");
    add(skip, keys(true, {"back"}));
    overlay["children"].push_back(skip);
    return overlay;
}

}  // namespace

json hud() {
    json canvas = obj("Canvas");
    add(canvas, {{"type", "Canvas"}});
    const json white = {1, 1, 1};

    // The in-game display, laid out by anchors so that it holds from 4:3 to 21:9: the
    // top edge is left to the banner (kBannerBand units), health and speed sit at the
    // top left, time and the course-progress strip at the top centre, pause and view at
    // the top right; the driving controls keep to the bottom corners.
    const float top = -kBannerBand;
    json game = ui("GamePlayUI", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    const json topLeft = {0, 1}, topCentre = {0.5, 1};
    // Health: the car silhouette (tinted by the damage), a caption and the bar.
    json& silhouette = child(game, ui("CarImage", {24, top - 4, 0}, rect(topLeft, topLeft, {0, 1}, {70, 40})));
    add(silhouette, image({1, 1, 1}, "car"));
    json healthCaption = label("HealthCaption", {104, top, 0}, {150, 22}, "HEALTH", 18, {0.92, 0.95, 0.92});
    healthCaption["components"][0] = rect(topLeft, topLeft, {0, 1}, {150, 22});
    healthCaption["components"][1]["alignment"] = "left";
    healthCaption["components"][1]["bold"] = true;
    game["children"].push_back(healthCaption);
    json& healthBack = child(game, ui("HealthBack", {104, top - 24, 0}, rect(topLeft, topLeft, {0, 1}, {240, 22})));
    add(healthBack, image({0, 0, 0, 0.55}));
    game["children"].push_back(ui("HealthBar", {106, top - 26, 0}, rect(topLeft, topLeft, {0, 1}, {236, 18})));
    add(game["children"].back(), image({0.25, 0.85, 0.3}, "", "horizontal"));
    json& speedBack = child(game, ui("Speedometer", {24, top - 56, 0}, rect(topLeft, topLeft, {0, 1}, {180, 56})));
    add(speedBack, image({0, 0, 0, 0.45}, "panel"));
    json speed = label("Speed", {-22, 0, 0}, {110, 52}, "0", 40);
    add(speed, {{"type", "SpeedReadout"}});
    speedBack["children"].push_back(speed);
    speedBack["children"].push_back(label("Unit", {50, -5, 0}, {70, 36}, "km/h", 20, {0.85, 0.85, 0.85}));

    // Time: a caption, the bar and the clock beside it.
    json timeCaption = label("TimeCaption", {-150, top, 0}, {150, 22}, "TIME", 18, {0.9, 0.95, 1});
    timeCaption["components"][0] = rect(topCentre, topCentre, {0, 1}, {150, 22});
    timeCaption["components"][1]["alignment"] = "left";
    timeCaption["components"][1]["bold"] = true;
    game["children"].push_back(timeCaption);
    json& timeBack = child(game, ui("TimeBack", {-150, top - 24, 0}, rect(topCentre, topCentre, {0, 1}, {240, 22})));
    add(timeBack, image({0, 0, 0, 0.55}));
    game["children"].push_back(ui("TimeBar", {-148, top - 26, 0}, rect(topCentre, topCentre, {0, 1}, {236, 18})));
    add(game["children"].back(), image({0.3, 0.75, 1.0}, "", "horizontal"));
    // Empty until the countdown starts at ignition.
    game["children"].push_back(label("TimeLabel", {100, top - 10, 0}, {100, 40}, "", 30));
    game["children"].back()["components"][0] = rect(topCentre, topCentre, {0, 1}, {100, 40});
    game["children"].back()["components"][1]["alignment"] = "left";

    // Beside the clock, while the ghost of the best run drives: how far ahead of it
    // (green, "-1.2 s") or behind (orange, "+0.8 s") the player is at the same distance.
    json gap = ui("GhostGap", {250, top, 0}, rect(topCentre, topCentre, {0, 1}, {160, 60}));
    gap["active"] = false;
    json gapCaption = label("Caption", {0, 0, 0}, {160, 22}, "GHOST", 18, {0.75, 0.9, 1});
    gapCaption["components"][0] = rect({0, 1}, {0, 1}, {0, 1}, {160, 22});
    gapCaption["components"][1]["alignment"] = "left";
    gapCaption["components"][1]["bold"] = true;
    gap["children"].push_back(gapCaption);
    json gapFigure = label("Figure", {0, -22, 0}, {160, 36}, "", 28);
    gapFigure["components"][0] = rect({0, 1}, {0, 1}, {0, 1}, {160, 36});
    gapFigure["components"][1]["alignment"] = "left";
    gapFigure["components"][1]["bold"] = true;
    gap["children"].push_back(gapFigure);
    game["children"].push_back(gap);

    // The course-progress strip: start tick, track, chequered flag at the finish, and
    // the car riding along it (the marker stops at the flag).
    json& progress = child(game, ui("Progress", {0, top - 78, 0}, rect(topCentre, topCentre, {0.5, 0.5}, {600, 30})));
    add(progress, image({0, 0, 0, 0.4}, "panel"));
    progress["components"].back()["raycastTarget"] = false;
    json& track = child(progress, ui("Track", {0, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {525, 6})));
    add(track, image({1, 1, 1, 0.7}, "bar"));
    json& startTick =
        child(progress, ui("StartTick", {-262.5, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {4, 18})));
    add(startTick, image({0.4, 1, 0.5, 1}));
    json& flag = child(progress, ui("FinishFlag", {276, 4, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {30, 30})));
    add(flag, image({1, 1, 1}, "flag"));
    json& pointer =
        child(progress, ui("ProgressPointer", {-262.5, 2, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {40, 23})));
    add(pointer, image({1, 0.85, 0.2}, "car"));

    json& pauseButton = child(game, ui("PauseButton", {-24, top - 4, 0}, rect({1, 1}, {1, 1}, {1, 1}, {64, 64})));
    add(pauseButton, image(white, "pause"));
    add(pauseButton, click("gm", "GameManager", "pause"));
    // Escape, the device's back key or a pad's Start pauses a drive.
    add(pauseButton, keys(false, kPauseKeys));
    // Flips the view between the chase camera and the free orbit camera.
    json& viewButton = child(game, ui("ViewButton", {-100, top - 4, 0}, rect({1, 1}, {1, 1}, {1, 1}, {84, 64})));
    add(viewButton, image({0.2, 0.25, 0.35, 0.8}, "panel"));
    add(viewButton, click("MainCamera", "CamSwitcher", "ChangeCam"));
    viewButton["children"].push_back(label("Caption", {0, 0, 0}, {84, 64}, "VIEW", 22));
    // Coming up to a speed gate too slowly: the speed it asks, under the progress strip.
    json gateWarning = ui("GateWarning", {0, top - 122, 0}, rect(topCentre, topCentre, {0.5, 0.5}, {560, 52}));
    gateWarning["active"] = false;
    add(gateWarning, image({0.75, 0.2, 0.05, 0.85}, "panel"));
    gateWarning["components"].back()["raycastTarget"] = false;
    json warningText = label("Text", {0, 0, 0}, {540, 52}, "GATE AHEAD", 30, {1, 0.95, 0.6});
    warningText["components"][1]["bold"] = true;
    gateWarning["children"].push_back(warningText);
    game["children"].push_back(gateWarning);

    // Shown while the car stands stuck: a tap (or the R key) puts it back on the road.
    json reset = ui("ResetPrompt", {0, 300, 0}, rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {300, 96}));
    reset["active"] = false;
    add(reset, image({0.95, 0.6, 0.15, 0.95}, "panel"));
    add(reset, click("gm", "CarRescue", "ResetCar"));
    json resetCaption = label("Caption", {0, 12, 0}, {300, 50}, "RESET", 38);
    resetCaption["components"][1]["bold"] = true;
    reset["children"].push_back(resetCaption);
    reset["children"].push_back(label("Hint", {0, -26, 0}, {300, 30}, "stuck? tap or press R", 20, {0.15, 0.1, 0.05}));
    game["children"].push_back(reset);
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
    // The steering-wheel mode's wheel, where the steer buttons sit; SteeringModeControls
    // shows it, or the buttons, for the mode the player chose.
    json wheel = ui("SteeringWheel", {190, 170, 0}, rect({0, 0}, {0, 0}, {0.5, 0.5}, {260, 260}));
    wheel["active"] = false;
    add(wheel, image({1, 1, 1, 0.85}, "wheel"));
    add(wheel, {{"type", "SteeringWheel"}});
    controls["children"].push_back(wheel);
    controls["children"].push_back(touchButton("Throttle", {-100, 110, 0}, {1, 0}, "pedal_gas", "throttle"));
    controls["children"].back()["children"].push_back(label("Caption", {0, -79, 0}, {130, 24}, "GAS", 18));
    controls["children"].push_back(touchButton("Brake", {-260, 110, 0}, {1, 0}, "pedal_brake", "brake"));
    controls["children"].back()["children"].push_back(label("Caption", {0, -79, 0}, {130, 24}, "BRAKE", 18));
    // The boost button: a double tap (the second finger going down) starts a boost, the
    // finger lifting ends it; the bar under it shows the nitro left. The boost key is a
    // finger on it, so two presses make the same double tap.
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
    add(boostButton, keys(false, {"boost"}, true));
    json& boostBack = child(controls, ui("BoostBack", {-180, 214, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {124, 18})));
    add(boostBack, image({0, 0, 0, 0.45}, "bar"));
    boostBack["components"].back()["raycastTarget"] = false;
    json& boostBar = child(controls, ui("BoostBar", {-180, 214, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {120, 14})));
    add(boostBar, image({1.0, 0.55, 0.1}, "bar", "horizontal"));
    boostBar["components"].back()["raycastTarget"] = false;
    canvas["children"].push_back(controls);

    // Low enough to stay under the car the chase camera shows at the start: on a wide
    // phone the canvas is shorter and the car's wheels come down to 160 units.
    json ignition =
        button("IgnitionButton", {0, 85, 0}, {300, 100}, {0.2, 0.75, 0.3}, "START", "StartEngine", {0.5, 0});
    add(ignition, keys(true));
    canvas["children"].push_back(ignition);

    // The two banners of a failed run stand on a dark plate so they read over any sky.
    auto plated = [](json l) {
        json plate = image({0.05, 0.05, 0.08, 0.78}, "panel");
        plate["raycastTarget"] = false;
        l["components"].insert(l["components"].begin() + 1, plate);
        l["components"][2]["bold"] = true;
        return l;
    };
    json bust = plated(label("Bust", {0, 60, 0}, {640, 130}, "WRECKED!", 88, {1, 0.3, 0.25}));
    bust["active"] = false;
    canvas["children"].push_back(bust);
    json timeOver = plated(label("TimeOver", {0, -90, 0}, {640, 130}, "TIME OVER", 84, {1, 0.85, 0.2}));
    timeOver["active"] = false;
    canvas["children"].push_back(timeOver);
    json tooSlow = plated(label("TooSlow", {0, -90, 0}, {640, 130}, "TOO SLOW", 84, {1, 0.55, 0.15}));
    tooSlow["active"] = false;
    canvas["children"].push_back(tooSlow);

    // The pause and end-of-mission dialogs are modal: drawn over everything, they dim
    // the course and keep the display and the driving controls out of sight and touch.
    const json modal = {{"type", "ModalPanel"}};
    json pause = panel("Pause", "PAUSED", {0.1, 0.12, 0.2, 0.9});
    add(pause, modal);
    pause["children"].push_back(button("Resume", {0, 40, 0}, {320, 80}, {0.2, 0.7, 0.3}, "RESUME", "unpause"));
    // The key that paused resumes, and so does the default key.
    add(pause["children"].back(), keys(true, kPauseKeys));
    pause["children"].push_back(button("Restart", {0, -60, 0}, {320, 80}, {0.95, 0.6, 0.15}, "RESTART", "replay"));
    pause["children"].push_back(button("MenuButton", {0, -160, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    canvas["children"].push_back(pause);

    // The completion panel shows the rating as a star filling from the left over an
    // empty one, and what it is made of: the health and the time left, half each.
    json complete = panel("MissionComplete", "LEVEL COMPLETE", {0.1, 0.3, 0.15, 0.94});
    complete["components"][0] = rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {620, 500});
    complete["position"] = {0, -8, 0};
    complete["children"][0]["position"] = {0, 200, 0};
    add(complete, modal);
    json& starBack = child(complete, ui("StarBack", {0, 112, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {110, 110})));
    add(starBack, image({1, 1, 1}, "star_empty"));
    json& star = child(complete, ui("Star", {0, 112, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {110, 110})));
    add(star, image({1, 0.85, 0.15}, "star", "horizontal"));
    json rating = label("Rating", {0, 40, 0}, {400, 40}, "RATING", 30, {1, 0.95, 0.6});
    rating["components"][1]["bold"] = true;
    add(rating, {{"type", "FillMirror"},
                 {"source", "Canvas/MissionComplete/Star"},
                 {"label", "Canvas/MissionComplete/Rating"},
                 {"caption", "RATING"}});
    complete["children"].push_back(rating);
    // Beside the star: this run's time to the line and rating, and the level's best run's
    // (NEW BEST when this run became it).
    auto runColumn = [](const std::string& name, float x, const std::string& caption) {
        json column = ui(name, {x, 112, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {200, 110}));
        json c = label("Caption", {0, 34, 0}, {200, 28}, caption, 22, {0.85, 0.92, 1});
        c["components"][1]["bold"] = true;
        column["children"].push_back(c);
        json time = label("Time", {0, 2, 0}, {200, 40}, "", 34);
        time["components"][1]["bold"] = true;
        column["children"].push_back(time);
        column["children"].push_back(label("Rating", {0, -32, 0}, {200, 26}, "", 20, {0.9, 0.9, 0.9}));
        return column;
    };
    complete["children"].push_back(runColumn("ThisRun", -190, "THIS RUN"));
    complete["children"].push_back(runColumn("BestRun", 190, "BEST"));
    const std::string runs = "Canvas/MissionComplete/";
    add(complete, {{"type", "RunResult"},
                   {"thisTime", runs + "ThisRun/Time"},
                   {"thisRating", runs + "ThisRun/Rating"},
                   {"bestCaption", runs + "BestRun/Caption"},
                   {"bestTime", runs + "BestRun/Time"},
                   {"bestRating", runs + "BestRun/Rating"}});
    auto part = [&](const std::string& name, float y, const std::string& caption, const std::string& source,
                    json color) {
        json row = ui(name, {0, y, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {460, 30}));
        json& back = child(row, ui("Back", {-40, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {240, 18})));
        add(back, image({0, 0, 0, 0.5}));
        json& bar = child(row, ui("Bar", {-40, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {236, 14})));
        add(bar, image(color, "", "horizontal"));
        add(bar, {{"type", "FillMirror"},
                  {"source", source},
                  {"label", "Canvas/MissionComplete/" + name + "/Readout"},
                  {"caption", caption}});
        json readout = label("Readout", {165, 0, 0}, {150, 30}, caption, 20);
        readout["components"][1]["alignment"] = "left";
        row["children"].push_back(readout);
        return row;
    };
    complete["children"].push_back(part("HealthPart", -4, "HEALTH", "Canvas/GamePlayUI/HealthBar", {0.25, 0.85, 0.3}));
    complete["children"].push_back(part("TimePart", -40, "TIME", "Canvas/GamePlayUI/TimeBar", {0.3, 0.75, 1.0}));
    complete["children"].push_back(label("Reward", {0, -94, 0}, {400, 56}, "$0", 42, {1, 0.95, 0.5}));
    complete["children"].push_back(button("Next", {222, -180, 0}, {136, 80}, {0.2, 0.7, 0.3}, "NEXT", "next"));
    add(complete["children"].back(), keys(true));
    complete["children"].push_back(button("Restart", {74, -180, 0}, {136, 80}, {0.95, 0.6, 0.15}, "AGAIN", "replay"));
    complete["children"].push_back(replayButton({-74, -180, 0}, {136, 80}));
    complete["children"].push_back(
        button("MenuButton", {-222, -180, 0}, {136, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    add(complete["children"].back(), keys(false, {"back"}));
    canvas["children"].push_back(complete);

    json fail = panel("MissionFail", "MISSION FAILED", {0.35, 0.08, 0.08, 0.92});
    add(fail, modal);
    // Why the run ended; the mission controller writes it as the panel opens.
    json reason = label("Reason", {0, 82, 0}, {520, 50}, "", 34, {1, 0.85, 0.4});
    reason["components"][1]["bold"] = true;
    fail["children"].push_back(reason);
    fail["children"].push_back(button("Restart", {-125, 0, 0}, {230, 80}, {0.95, 0.6, 0.15}, "TRY AGAIN", "replay"));
    add(fail["children"].back(), keys(true));
    fail["children"].push_back(replayButton({125, 0, 0}, {230, 80}));
    fail["children"].push_back(button("MenuButton", {0, -110, 0}, {320, 80}, {0.3, 0.45, 0.85}, "LEVELS", "Menu"));
    add(fail["children"].back(), keys(false, {"back"}));
    canvas["children"].push_back(fail);

    // The game stands still behind this panel until the first boost, so it says how to go on.
    json tutorial = panel("NosTutorial", "BOOST!", {0.1, 0.1, 0.3, 0.85});
    // Below the progress strip and clear of the controls in the bottom corners.
    tutorial["position"] = {0, -40, 0};
    tutorial["components"][0] = rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {560, 330});
    tutorial["children"][0]["position"] = {0, 118, 0};
    // It names the control of the device the player used last.
    auto byDevice = [](json l, const std::string& keyboard, const std::string& gamepad) {
        const std::string touch = l["components"][1]["text"];
        add(l, {{"type", "DeviceHint"}, {"touch", touch}, {"keyboard", keyboard}, {"gamepad", gamepad}});
        return l;
    };
    tutorial["children"].push_back(byDevice(label("Hint", {0, 35, 0}, {520, 60}, "Double-tap the boost button", 34),
                                            "Press SHIFT twice, quickly", "Press RB twice, quickly"));
    tutorial["children"].push_back(
        byDevice(label("HowToGoOn", {0, -20, 0}, {520, 50}, "(double-click it with a mouse)", 26, {0.85, 0.85, 1}),
                 "(or double-click the boost button)", "(the right shoulder button)"));
    tutorial["children"].push_back(
        label("Ends", {0, -80, 0}, {520, 50}, "Your first boost starts the race again", 26, {1, 0.85, 0.4}));
    canvas["children"].push_back(tutorial);
    // Last, so that it lies above every other dialog.
    canvas["children"].push_back(replayOverlay());
    return canvas;
}

}  // namespace builder
