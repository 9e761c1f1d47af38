#include "builder/level_screens.h"

#include <cmath>
#include <string>

#include "builder/scene_json.h"

namespace builder {

namespace {

constexpr int kLevels = 15;
constexpr float kPi = 3.14159265358979f;
constexpr float kCardWidth = 220;
constexpr float kCardHeight = 280;

std::string levelPath(int level) { return "RingView/Ring/Level" + std::to_string(level); }

// Cards lean from green to red as the courses get harder.
json cardColor(int level) {
    if (level <= 5) return {0.16, 0.55, 0.32};
    if (level <= 10) return {0.85, 0.5, 0.14};
    return {0.75, 0.2, 0.2};
}

// Slot s of the ring: slot 0 nearest the player, the slots after it turning away to
// the right, each card facing out from the ring's centre.
json slotPosition(int s) {
    const float a = 2 * kPi * static_cast<float>(s) / kLevels;
    return {std::round(kRingRadius * std::sin(a) * 100) / 100, 0,
            std::round((kRingRadius - kRingRadius * std::cos(a)) * 100) / 100};
}
json slotTurn(int s) { return {0, s == 0 ? 0 : 360 - 24 * s, 0}; }

json centred(json size) { return rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, size); }

// The title and the way back share a row just below the banner's strip.
constexpr float kTopRowHeight = 60;
constexpr float kTopRow = -kBannerBand - kTopRowHeight / 2;

// The page of the paged selector sits low enough that on a wide phone, where the
// canvas is shorter, it clears the top row.
constexpr float kPageY = -35;

json screenTitle() {
    json title = label("Title", {0, kTopRow, 0}, {600, kTopRowHeight}, "SELECT LEVEL", 52);
    title["components"][0] = rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {600, kTopRowHeight});
    return title;
}

json picture(const std::string& name, json pos, json size, const std::string& pic, json color = {1, 1, 1},
             const std::string& fill = "none") {
    json o = ui(name, pos, centred(size));
    json i = image(color, pic, fill);
    i["raycastTarget"] = false;
    add(o, i);
    return o;
}

json levelCard(int level) {
    const int slot = level - 1;  // as authored, level k + 1 stands on slot k
    json card = ui("Level" + std::to_string(level), slotPosition(slot), centred({kCardWidth, kCardHeight}));
    card["rotation"] = slotTurn(slot);
    add(card, image(cardColor(level), "panel"));
    card["children"].push_back(label("Caption", {0, 105, 0}, {200, 40}, "LEVEL", 28));
    card["children"].push_back(label("Number", {0, 28, 0}, {200, 110}, std::to_string(level), 100));
    card["children"].push_back(picture("StarBack", {0, -62, 0}, {72, 72}, "star_empty"));
    // The rating fills the star from the left.
    card["children"].push_back(picture("Star", {0, -62, 0}, {72, 72}, "star", {1, 1, 1}, "horizontal"));
    card["children"].back()["components"][1]["fillAmount"] = 0;
    // Under the star, the time of the level's best run once there is one.
    card["children"].push_back(label("Best", {0, -113, 0}, {210, 26}, "", 19, {1, 0.95, 0.7}));
    json lock = picture("Lock", {68, 104, 0}, {64, 64}, "locked");
    lock["active"] = false;
    card["children"].push_back(lock);
    // Seen from behind, across the ring, a card shows only its coloured back.
    for (json& part : card["children"])
        for (json& component : part["components"])
            if (component["type"] != "RectTransform") component["hideBackFace"] = true;
    return card;
}

// The ring and the controls round it are laid out for the whole 1280 x 720 reference:
// on a screen narrower than 16:9 a canvas scaled between width and height is narrower
// than that, and the arrows at its sides come over the cards beside the front one.
// Both canvases keep the whole reference on the screen, with the extra room above and
// below (4:3) or at the sides (21:9).
json fitWhole(json canvas) {
    canvas["screenMatchMode"] = "expand";
    return canvas;
}

// The ring's canvas: cards and their floor seen in depth.
json ringCanvas() {
    json canvas = obj("RingView");
    add(canvas, fitWhole({{"type", "Canvas"}, {"perspective", 1400}}));
    // A disc under the cards, leaning with the ring; drawn first as it lies behind.
    const float tilt = kRingTilt * kPi / 180;
    const float floorY = -150, floorZ = kRingRadius;
    json floor = picture("Floor",
                         {0, std::round((30 + floorY * std::cos(tilt) - floorZ * std::sin(tilt)) * 100) / 100,
                          std::round((floorY * std::sin(tilt) + floorZ * std::cos(tilt)) * 100) / 100},
                         {2 * kRingRadius + 420, 2 * kRingRadius + 420}, "circle", {0.2, 0.3, 0.5, 0.55});
    floor["rotation"] = {90 + kRingTilt, 0, 0};
    canvas["children"].push_back(floor);
    json ring = ui("Ring", {0, 30, 0}, centred({0, 0}));
    ring["rotation"] = {kRingTilt, 0, 0};
    for (int level = 1; level <= kLevels; ++level) ring["children"].push_back(levelCard(level));
    canvas["children"].push_back(ring);
    return canvas;
}

json screenButton(const std::string& name, json anchor, json pos, json size, const std::string& pic,
                  const std::string& handler) {
    json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, size));
    add(b, image({1, 1, 1}, pic));
    add(b, click("Screen", "LevelsR", handler));
    return b;
}

// Arrows, the play button and the way back, flat over the ring and outside the swipe
// area (the middle 60 % of the width, the top 80 % of the height).
json controlsCanvas() {
    json canvas = obj("Controls");
    add(canvas, fitWhole({{"type", "Canvas"}, {"sortOrder", 1}}));
    canvas["children"].push_back(screenTitle());
    canvas["children"].back()["components"][1]["bold"] = true;
    // The left arrow brings the card on the left to the front: a lower level. The arrow
    // keys press the arrows on the same sides.
    canvas["children"].push_back(screenButton("Left", {0, 0.5}, {120, 40, 0}, {130, 130}, "arrow_left", "next"));
    add(canvas["children"].back(), keys(false, {"left"}));
    canvas["children"].push_back(screenButton("Right", {1, 0.5}, {-120, 40, 0}, {130, 130}, "arrow_right", "Back"));
    add(canvas["children"].back(), keys(false, {"right"}));

    json play = ui("PlayPanel", {0, 75, 0}, rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {320, 120}));
    add(play, image({0.2, 0.7, 0.3}, "panel"));
    add(play, click("Screen", "LevelsR", "load"));
    add(play, keys(true));
    play["children"].push_back(label("Caption", {-55, 0, 0}, {180, 80}, "PLAY", 52));
    play["children"].back()["components"][1]["bold"] = true;
    // The play button itself: its picture is the lock display of the front level.
    json lock = ui("Play", {90, 0, 0}, centred({100, 100}));
    add(lock, image({1, 1, 1}, "unlocked"));
    json button = click("Screen", "LevelsR", "load");
    button["normalPicture"] = "unlocked";
    add(lock, button);
    play["children"].push_back(lock);
    canvas["children"].push_back(play);

    json back = ui("BackButton", {100, kTopRow, 0}, rect({0, 1}, {0, 1}, {0.5, 0.5}, {160, 60}));
    add(back, image({0.3, 0.45, 0.85}, "panel"));
    add(back, click("Screen", "LevelsR", "prev"));
    add(back, keys(false, {"back"}));
    back["children"].push_back(label("Caption", {0, 0, 0}, {160, 60}, "BACK", 34));
    canvas["children"].push_back(back);
    // Just above the play button it speaks for.
    canvas["children"].push_back(notice("Controls", {0, 175, 0}, {0.5, 0}));
    return canvas;
}

json loadingCanvas(const std::string& name) {
    json canvas = obj(name);
    add(canvas, {{"type", "Canvas"}, {"sortOrder", 2}});
    json screen = ui("LoadingScreen", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    screen["active"] = false;
    add(screen, image({0.05, 0.07, 0.12, 0.97}));
    screen["children"].push_back(label("Caption", {0, 60, 0}, {600, 90}, "LOADING", 64));
    screen["children"].push_back(picture("BarBack", {0, -40, 0}, {640, 44}, "bar", {1, 1, 1, 0.2}));
    screen["children"].push_back(picture("Progress", {0, -40, 0}, {632, 36}, "bar", {1, 0.8, 0.2}, "horizontal"));
    screen["children"].back()["components"][1]["fillAmount"] = 0;
    canvas["children"].push_back(screen);
    return canvas;
}

json backgroundCanvas() {
    json canvas = obj("Background");
    add(canvas, {{"type", "Canvas"}, {"sortOrder", -1}});
    json sky = ui("Sky", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    json fill = image({0.07, 0.1, 0.2});
    fill["raycastTarget"] = false;
    add(sky, fill);
    canvas["children"].push_back(sky);
    return canvas;
}

// The persistent music player, made by whichever screen finds none playing.
json musicTemplate() {
    json music = obj("Music");
    music["tag"] = "music";
    add(music, {{"type", "AudioSource"}, {"clip", "menu_music"}, {"loop", true}, {"volume", 1}});
    // Plays it at the sound setting's volume, and not at all with the sound off.
    add(music, {{"type", "SoundController"}});
    return music;
}

json services() {
    // The ad layer and the analytics wrapper; when the game came through the menu these
    // copies give way to the ones already there.
    json s = obj("Services");
    add(s, {{"type", "Ads_Manager"}});
    add(s, {{"type", "GameAnalytics"}});
    return s;
}

json camera() {
    json c = obj("MainCamera", {0, 1, -10});
    add(c, {{"type", "Camera"}, {"main", true}});
    return c;
}

}  // namespace

json buildLevelScreen() {
    json images = json::array(), stars = json::array(), bests = json::array(), locks = json::array(),
         slots = json::array();
    for (int level = 1; level <= kLevels; ++level) {
        images.push_back(levelPath(level));
        stars.push_back(levelPath(level) + "/Star");
        bests.push_back(levelPath(level) + "/Best");
        locks.push_back(levelPath(level) + "/Lock");
        // Captured from the cards at set-up; the scene only gives the room.
        slots.push_back({0, 0, 0});
    }
    json screen = obj("Screen");
    add(screen, {{"type", "LevelsR"},
                 {"images", images},
                 {"refPos", slots},
                 {"refAng", slots},
                 {"Rot", slots},
                 {"pos", slots},
                 {"stars", stars},
                 {"bests", bests},
                 {"locked", "locked"},
                 {"Unlocked", "unlocked"},
                 {"nxt", "Controls/PlayPanel/Play"},
                 {"click", "click"},
                 {"LoadingScreen", "Loading/LoadingScreen"},
                 {"progressBar", "Loading/LoadingScreen/Progress"},
                 {"music", "Music"},
                 {"locks", locks},
                 {"playPanel", "Controls/PlayPanel"},
                 {"playCaption", "Controls/PlayPanel/Caption"},
                 {"notice", "Controls/Notice"}});
    json objects = {camera(), backgroundCanvas(), ringCanvas(), controlsCanvas(), loadingCanvas("Loading"), services(),
                    screen};
    return {{"scene", "_LevelScreen"}, {"templates", {{"Music", musicTemplate()}}}, {"objects", objects}};
}

json buildLevelPages() {
    json canvas = obj("Canvas");
    add(canvas, {{"type", "Canvas"}});
    canvas["children"].push_back(screenTitle());

    // One page: the level's number, its rating and the play button or the lock.
    json page = ui("Page", {0, kPageY, 0}, centred({420, 460}));
    add(page, image({0.16, 0.4, 0.7}, "panel"));
    auto slide = [](const std::string& name, float from) {
        return clip(name, 0.5f, 0, {track("", "position", {{0, {from, kPageY, 0}}, {0.5, {0, kPageY, 0}}})});
    };
    json forward = slide("page_forward", 360), backward = slide("page_back", -360);
    forward["wrapMode"] = backward["wrapMode"] = "once";
    json rest = clip("page_rest", 0.1f, 0, {track("", "position", {{0, {0, kPageY, 0}}})});
    add(page, {{"type", "Animator"},
               {"parameters", {{"forward", true}, {"reverse", true}}},
               {"clips", {forward, backward, rest}},
               {"states",
                {{{"name", "turnForward"}, {"clip", "page_forward"}, {"when", {{"forward", true}, {"reverse", false}}}},
                 {{"name", "turnBack"}, {"clip", "page_back"}, {"when", {{"reverse", true}, {"forward", false}}}},
                 {{"name", "rest"}, {"clip", "page_rest"}}}},
               {"defaultState", "rest"}});
    page["children"].push_back(label("Caption", {0, 170, 0}, {300, 50}, "LEVEL", 40));
    page["children"].push_back(label("Number", {0, 70, 0}, {300, 160}, "1", 150));
    page["children"].push_back(picture("StarBack", {0, -60, 0}, {100, 100}, "star_empty"));
    page["children"].push_back(picture("Stars", {0, -60, 0}, {100, 100}, "star", {1, 1, 1}, "horizontal"));
    page["children"].back()["components"][1]["fillAmount"] = 0;
    json play = ui("PlayButton", {0, -170, 0}, centred({110, 110}));
    add(play, image({1, 1, 1}, "play"));
    add(play, click("Selector", "Levels", "Play"));
    add(play, keys(true));
    page["children"].push_back(play);
    // In the play button's place while the level is locked; a press says why it is.
    json lock = ui("LockButton", {0, -170, 0}, centred({110, 110}));
    lock["active"] = false;
    add(lock, image({1, 1, 1}, "locked"));
    add(lock, click("Selector", "Levels", "Locked"));
    add(lock, keys(true));
    page["children"].push_back(lock);
    canvas["children"].push_back(page);

    // The arrow keys press the arrows; the back key is the selector's own (Levels).
    auto arrow = [](const std::string& name, json anchor, json pos, const std::string& pic, const std::string& handler,
                    const std::string& key) {
        json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, {130, 130}));
        add(b, image({1, 1, 1}, pic));
        add(b, click("Selector", "Levels", handler));
        add(b, keys(false, {key}));
        return b;
    };
    canvas["children"].push_back(
        arrow("PreviousButton", {0.5, 0.5}, {-330, kPageY, 0}, "arrow_left", "previous", "left"));
    canvas["children"].push_back(arrow("NextButton", {0.5, 0.5}, {330, kPageY, 0}, "arrow_right", "next", "right"));
    json back = ui("BackButton", {100, kTopRow, 0}, rect({0, 1}, {0, 1}, {0.5, 0.5}, {160, 60}));
    add(back, image({0.3, 0.45, 0.85}, "panel"));
    add(back, click("Selector", "Levels", "backlevel"));
    back["children"].push_back(label("Caption", {0, 0, 0}, {160, 60}, "BACK", 34));
    canvas["children"].push_back(back);
    // Over the page's star, between the arrows and clear of the lock it speaks for: a wide
    // phone leaves no room below the page.
    canvas["children"].push_back(notice("Canvas", {0, kPageY - 60, 0}, {0.5, 0.5}, 440, 26));

    json selector = obj("Selector");
    add(selector, {{"type", "Levels"},
                   {"LevelNumber", "Canvas/Page/Number"},
                   {"LockButton", "Canvas/Page/LockButton"},
                   {"PlayButton", "Canvas/Page/PlayButton"},
                   {"Stars", "Canvas/Page/Stars"},
                   {"LoadingBar", "Loading/LoadingScreen"},
                   {"click", "click"},
                   {"music", "Music"},
                   {"anim", "Canvas/Page"},
                   {"nextbutton", "Canvas/NextButton"},
                   {"PreviousButton", "Canvas/PreviousButton"},
                   {"progressBar", "Loading/LoadingScreen/Progress"},
                   {"notice", "Canvas/Notice"}});
    json objects = {camera(), backgroundCanvas(), canvas, loadingCanvas("Loading"), selector};
    return {{"scene", "_LevelPages"}, {"templates", {{"Music", musicTemplate()}}}, {"objects", objects}};
}

}  // namespace builder
