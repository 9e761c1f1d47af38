#include "builder/store_scene.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "builder/cars.h"
#include "builder/scene_json.h"
#include "frontend/Notice.h"
#include "garage/Store.h"
#include "services/Ads_Manager.h"
#include "state/cash.h"
#include "state/keys.h"

namespace builder {

namespace {

// The stage: the cars stand in a row of bays along +x, facing the visitor a little
// to the left; each viewpoint looks at its car from the front, with the car right of
// centre so the information panel on the left leaves it free.
constexpr float kBaySpacing = 9;
// Serves both as the thickness of the podium and as the height at which the turntable, and the car
// on it, stands.
constexpr float kPodiumHeight = 0.3f;
constexpr float kCarYaw = 205;
constexpr float kViewPitch = 11;
// Yaw and pitch are used twice, in viewpoint to place the rig and in buildStoreScene as its
// angles; both must use the same values or the car leaves its place in the picture.
constexpr float kViewYaw = 20;
constexpr float kViewDistance = 8.2f;
constexpr float kViewShiftLeft = 1.3f;

// The hall round the bays: the pillars between the bays stand in front of the backdrops
// and the back wall; the ceiling and the end walls stop at the hall's open front.
constexpr float kHallMiddle = kBaySpacing * 3.5f;
constexpr float kHallLength = kBaySpacing * 8 + 30;
constexpr double kHallFront = -26;
constexpr double kHallDepth = 40;
constexpr double kWallThickness = 0.4;
constexpr double kCeilingHeight = 11;
constexpr double kPillarLine = 6.4;
constexpr double kPillarWidth = 0.7;
// How far the 360 view keeps from the hall's faces: the corners of the camera's near
// plane (0.3 m ahead, 50 degrees high) reach about 0.45 m out.
constexpr double kCameraClearance = 0.6;

// Scales of the bars, above the best car of the garage.
constexpr float kTopSpeedScale = 280;  // km/h
// Must stay in the unit carFigures returns, torque divided by mass in tonnes, since barFractions
// divides one by the other.
constexpr float kTorqueScale = 420;    // N*m per tonne
constexpr float kGripScale = 3;        // friction slip
constexpr float kNitroScale = 6.5f;    // seconds

// The name of the object that carries the Store component. The button clicks target it by this
// name, so both sides take it from here.
constexpr const char* kStore = "Garage";
// These colours are json values, built at program start and not at compile time, so the scene must
// not be built from another file's static initialiser.
const json kWhite = {1, 1, 1};
const json kGold = {1, 0.8, 0.25};
const json kAccent = {0.2, 0.75, 1.0};

// Takes degrees and returns radians, as std::sin and std::cos expect: 180 gives about 3.1416.
float deg(float d) { return d * 3.14159265f / 180.0f; }

// A button of the garage: a panel picture, a caption, and a click on the Store.
json storeButton(const std::string& name, json pos, json size, json anchor, json color, const std::string& caption,
                 const std::string& handler, float fontSize = 28) {
    // The anchor comes before the colour here, while button in scene_json has it last. Both are
    // json, so swapped arguments would still compile. One anchor serves as minimum and maximum,
    // which keeps the button at a fixed size.
    json b = ui(name, pos, rect(anchor, anchor, {0.5, 0.5}, size));
    add(b, image(color, "panel"));
    add(b, click(kStore, "Store", handler));
    b["children"].push_back(label("Caption", {0, 0, 0}, size, caption, fontSize));
    // The caption was pushed just above, so it is the last child, and its component 1 is the
    // TextLabel because label puts the rect first.
    b["children"].back()["components"][1]["bold"] = true;
    return b;
}

// The index selects the look in kCars, the place along x and the name, so it must be valid for
// kCars. Bay 2, for example, stands at x = 18 and is called "Bay2", the name that the car paths in
// buildStoreScene spell out again.
json bayOf(int index, const platform::CarData& data) {
    const float x = kBaySpacing * static_cast<float>(index);
    json bay = obj(fmt::format("Bay{}", index), {x, 0, 0});
    const CarLook& look = kCars[static_cast<std::size_t>(index)];
    const json paint = {look.paint[0], look.paint[1], look.paint[2]};
    // The podium is centred at half its height, so its foot rests on the floor at y = 0.
    json& podium = child(bay, obj("Podium", {0, kPodiumHeight / 2, 0}));
    add(podium, mesh("cylinder", {6.4, kPodiumHeight, 6.4}, {0.16, 0.17, 0.2}, "glossy", false));
    // The rim is 0.3 wider than the podium and half as high, so it shows as a glowing ring of 0.15
    // around the side, from y = 0.06 to 0.21.
    json& rim = child(bay, obj("Rim", {0, kPodiumHeight * 0.45f, 0}));
    add(rim, mesh("cylinder", {6.7, kPodiumHeight * 0.5f, 6.7}, kAccent, "emissive", false));
    // The turntable turns the car slowly round, as showrooms do.
    json table = obj("Turntable", {0, kPodiumHeight, 0}, {0, kCarYaw, 0});
    add(table, mesh("cylinder", {5.6, 0.04, 5.6}, {0.3, 0.31, 0.34}, "glossy", false));
    // The keys go from 205 through 385 to 565 degrees, one full turn in 40 seconds. The last
    // heading equals the first, so the loop restarts without a jump; a change of the total must
    // stay a multiple of 360.
    add(table, {{"type", "AnimationPlayer"},
                {"wrapMode", "loop"},
                {"playOnStart", "turn"},
                {"clips",
                 {clip("turn", 40, 0,
                       {track("", "rotation",
                              {{0, {0, kCarYaw, 0}}, {20, {0, kCarYaw + 180, 0}}, {40, {0, kCarYaw + 360, 0}}})})}}});
    // The car is a child of the turntable, so it turns with it. Its object name has to equal
    // carName(index), because the path handed to Store ends in that name.
    table["children"].push_back(displayCar(index, data));
    bay["children"].push_back(table);
    // A lit panel in the car's own colour behind it, and a light bar above.
    json& back = child(bay, obj("Backdrop", {0, 3.2, 7}));
    add(back, mesh("box", {7.6, 5.6, 0.2}, {0.16, 0.17, 0.21}, "matte", false));
    // The cameras look from negative z, so a negative z offset is the visible side. The backdrop's
    // face lies at -0.1 and the stripe reaches to -0.145, which keeps the two surfaces from
    // coinciding.
    json& stripe = child(back, obj("Stripe", {0, -1.9, -0.12}));
    add(stripe, mesh("box", {7.2, 0.14, 0.05}, paint, "emissive", false));
    json& band = child(back, obj("Band", {0, 0.9, -0.12}));
    add(band, mesh("box", {7.2, 0.5, 0.05}, paint, "emissive", false));
    json& lamp = child(bay, obj("Lamp", {0, 7.6, 0}));
    add(lamp, mesh("box", {4.5, 0.12, 0.6}, {1, 0.97, 0.9}, "emissive", false));
    return bay;
}

// Where the rig stands for car `index`, and how it is turned.
json viewpoint(int index) {
    // Works backwards from the view direction: (fx, fy, fz) is the unit vector the camera looks
    // along, with positive pitch looking down, and (rx, rz) points to its right. The aim point
    // lies 1.3 to the left of the car at height 1.1, which moves the car right of centre, and the
    // camera stands 8.2 behind that point.
    const float pitch = deg(kViewPitch), yaw = deg(kViewYaw);
    const float fx = std::sin(yaw) * std::cos(pitch), fy = -std::sin(pitch), fz = std::cos(yaw) * std::cos(pitch);
    const float rx = std::cos(yaw), rz = -std::sin(yaw);
    const float ax = kBaySpacing * static_cast<float>(index) - kViewShiftLeft * rx, ay = 1.1f,
                az = -kViewShiftLeft * rz;
    auto round2 = [](float v) { return std::round(v * 100) / 100; };
    // For car 0 this gives about (-3.97, 2.66, -7.12); car 1 has the same y and z, with x at about
    // 5.03.
    return {round2(ax - kViewDistance * fx), round2(ay - kViewDistance * fy), round2(az - kViewDistance * fz)};
}

json surroundings() {
    json env = obj("Environment");
    env["active"] = false;
    const float centre = kHallMiddle, length = kHallLength;
    const double hallMiddleZ = kHallFront + kHallDepth / 2;
    json& floor = child(env, obj("Floor", {centre, 0, 0}));
    add(floor, mesh("plane", {length, 1, 60}, {0.12, 0.125, 0.15}, "glossy", false));
    // Tiles of polished concrete.
    for (int k = 0; k <= 30; ++k) {
        json& seam =
            child(env, obj(fmt::format("SeamX{}", k), {centre - length / 2 + 3.5f * static_cast<float>(k), 0.01, -6}));
        add(seam, mesh("box", {0.05, 0.01, 40}, {0.2, 0.21, 0.25}, "matte", false));
    }
    for (int k = 0; k < 10; ++k) {
        json& seam = child(env, obj(fmt::format("SeamZ{}", k), {centre, 0.01, -24.5f + 3.5f * static_cast<float>(k)}));
        add(seam, mesh("box", {length, 0.01, 0.05}, {0.2, 0.21, 0.25}, "matte", false));
    }
    json& wall = child(env, obj("BackWall", {centre, 6, 8}));
    add(wall, mesh("box", {length, 12, kWallThickness}, {0.19, 0.2, 0.24}, "matte", false));
    json& ceiling = child(env, obj("Ceiling", {centre, kCeilingHeight, hallMiddleZ}));
    add(ceiling, mesh("box", {length, kWallThickness, kHallDepth}, {0.11, 0.115, 0.14}, "matte", false));
    for (int side = 0; side < 2; ++side) {
        json& end = child(env, obj(side ? "WallRight" : "WallLeft",
                                   {side ? centre + length / 2 : centre - length / 2, 6, hallMiddleZ}));
        add(end, mesh("box", {kWallThickness, 12, kHallDepth}, {0.13, 0.14, 0.17}, "matte", false));
    }
    // Light strips down the hall, and a band of light along the foot of the back wall.
    for (int k = 0; k < 5; ++k) {
        json& strip = child(env, obj(fmt::format("CeilingLight{}", k), {centre, 10.75, -16.0f + 4.0f * k}));
        add(strip, mesh("box", {length - 4, 0.08, 0.35}, {0.95, 0.95, 1.0}, "emissive", false));
    }
    json& band = child(env, obj("FloorBand", {centre, 0.15, 7.7}));
    add(band, mesh("box", {length, 0.1, 0.1}, kAccent, "emissive", false));
    // Pillars between the bays.
    for (int k = 0; k <= 8; ++k) {
        json& pillar = child(
            env, obj(fmt::format("Pillar{}", k), {kBaySpacing * (static_cast<float>(k) - 0.5f), 5.5, kPillarLine}));
        add(pillar, mesh("box", {kPillarWidth, 11, kPillarWidth}, {0.2, 0.21, 0.25}, "glossy", false));
        json& edge = child(pillar, obj("Edge", {0, 0, -0.37}));
        add(edge, mesh("box", {0.08, 10, 0.04}, kGold, "emissive", false));
    }
    return env;
}

// One bar row of an information panel.
json statRow(const std::string& name, float y, const std::string& title, float fraction, const std::string& value) {
    json row = ui(name, {0, y, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {380, 56}));
    json t = label("Title", {-190, 14, 0}, {220, 26}, title, 20, {0.75, 0.8, 0.9});
    // label centres its rect on the position, so the rect is replaced by one with a left pivot: x
    // = -190 then is the left edge of the text and of the 380 wide row. The value below mirrors
    // this with a right pivot at 190.
    t["components"][0] = rect({0.5, 0.5}, {0.5, 0.5}, {0, 0.5}, {220, 26});
    t["components"][1]["alignment"] = "left";
    row["children"].push_back(t);
    // With an empty value the row has just its title and bar.
    if (!value.empty()) {
        json v = label("Value", {190, 14, 0}, {160, 26}, value, 20, kWhite);
        v["components"][0] = rect({0.5, 0.5}, {0.5, 0.5}, {1, 0.5}, {160, 26});
        v["components"][1]["alignment"] = "right";
        v["components"][1]["bold"] = true;
        row["children"].push_back(v);
    }
    json& back = child(row, ui("Back", {-190, -12, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0, 0.5}, {380, 14})));
    add(back, image({1, 1, 1, 0.12}, "bar"));
    // Bar has the same rect as Back and comes after it, so the fill lies over the faint
    // full-length track. The left pivot keeps both starting at the row's edge.
    json& bar = child(row, ui("Bar", {-190, -12, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0, 0.5}, {380, 14})));
    json fill = image(kAccent, "bar", "horizontal");
    // The clamp holds for any caller, though barFractions has already limited its results. The
    // fraction is then rounded to thousandths, so 0.4762 becomes 0.476.
    fill["fillAmount"] = std::round(std::clamp(fraction, 0.0f, 1.0f) * 1000) / 1000;
    add(bar, fill);
    return row;
}

json statsPanel(int index, const platform::CarData& data) {
    // The name serves as title and as object name. buildStoreScene forms the panel's path from the
    // same Store::kNames entry, so the two agree as long as both read that table.
    const std::string name(Store::kNames[static_cast<std::size_t>(index)]);
    json panel = ui(name, {40, 0, 0}, rect({0, 0.5}, {0, 0.5}, {0, 0.5}, {440, 380}));
    add(panel, image({0.04, 0.05, 0.08, 0.78}, "panel"));
    json title = label("Name", {0, 150, 0}, {400, 56}, name, 44, kWhite);
    title["components"][1]["bold"] = true;
    panel["children"].push_back(title);
    json& line = child(panel, ui("Line", {0, 118, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {380, 3})));
    add(line, image(kGold));
    const CarFigures f = carFigures(data);
    // The texts use the raw figures and the bars the fractions, so a car beyond a scale shows its
    // real number beside a full bar.
    const CarFigures bars = barFractions(f);
    panel["children"].push_back(
        statRow("TopSpeed", 70, "TOP SPEED", bars.topSpeed, fmt::format("{:.0f} km/h", f.topSpeed)));
    panel["children"].push_back(
        statRow("Acceleration", 5, "ACCELERATION", bars.acceleration, fmt::format("{:.0f} Nm/t", f.acceleration)));
    panel["children"].push_back(statRow("Handling", -60, "HANDLING", bars.handling, fmt::format("{:.1f}", f.handling)));
    panel["children"].push_back(statRow("Nitro", -125, "NITRO", bars.nitro, fmt::format("{:.1f} s", f.nitro)));
    return panel;
}

}  // namespace

// Acceleration is stood for by torque per tonne: 300 N*m in a car of 1500 kg gives 200. The mass
// must not be zero. Nitro is the time in seconds that 100 units last at the car's drain, so a
// drain of 20 gives 5; a drain of zero or less gives 0 and avoids the division.
CarFigures carFigures(const platform::CarData& car) {
    return {car.topSpeed, car.maxTorque / (car.mass / 1000.0f), car.grip,
            car.nitroDrain > 0 ? 100.0f / car.nitroDrain : 0.0f};
}

// Each figure is divided by its scale and held between 0 and 1: 210 km/h against 280 gives 0.75,
// and 300 km/h gives a full bar.
CarFigures barFractions(const CarFigures& f) {
    auto fraction = [](float v, float scale) { return std::clamp(v / scale, 0.0f, 1.0f); };
    return {fraction(f.topSpeed, kTopSpeedScale), fraction(f.acceleration, kTorqueScale),
            fraction(f.handling, kGripScale), fraction(f.nitro, kNitroScale)};
}

json buildStoreScene(const platform::CarCatalog& catalog) {
    json objects = json::array();
    json lighting = obj("Lighting");
    add(lighting, {{"type", "SceneLighting"},
                   {"sunAngles", {62, 25, 0}},
                   {"sunIntensity", 0.75},
                   {"sunColor", {1, 0.97, 0.92}},
                   {"skyTop", {0.04, 0.045, 0.07}},
                   {"skyHorizon", {0.1, 0.11, 0.15}},
                   {"ground", {0.12, 0.12, 0.14}},
                   {"ambient", 0.65},
                   {"fogColor", {0.07, 0.08, 0.11}},
                   {"fogStart", 30},
                   {"fogEnd", 120},
                   {"shadowDistance", 25}});
    objects.push_back(lighting);

    json stage = obj("Stage");
    json carPaths = json::array(), positions = json::array(), angles = json::array(), stats = json::array();
    for (int i = 0; i < state::kCarCount; ++i) {
        stage["children"].push_back(bayOf(i, catalog.at(i)));
        carPaths.push_back(fmt::format("Stage/Bay{}/Turntable/{}", i, carName(i)));
        positions.push_back(viewpoint(i));
        angles.push_back({kViewPitch, kViewYaw, 0});
        stats.push_back(fmt::format("Canvas/CarStats/{}", Store::kNames[static_cast<std::size_t>(i)]));
    }
    objects.push_back(stage);
    objects.push_back(surroundings());

    // The rig opens further back than the first car's viewpoint while the welcome is up;
    // the glide then takes it to the car on display.
    const json first = viewpoint(0);
    json rig = obj("CameraRig", {first[0].get<float>() - 2, first[1].get<float>() + 2.5f, first[2].get<float>() - 7},
                   {kViewPitch + 6, kViewYaw, 0});
    add(rig, {{"type", "Camera"}, {"main", true}, {"fieldOfView", 50}, {"farClip", 300}});
    // The 360 view stays in the hall's open space, in front of the pillars: going round
    // behind the car it comes in closer rather than through the backdrop and the wall.
    const double hallSide = kHallLength / 2 - kWallThickness / 2 - kCameraClearance;
    add(rig, {{"type", "camRot"},
              {"enabled", false},
              {"distanceMin", 6},
              {"distanceMax", 11},
              {"distanceInitial", 8.5},
              {"yMinLimit", 2},
              {"yMaxLimit", 60},
              {"right", true},
              {"roomMin", {kHallMiddle - hallSide, kCameraClearance, kHallFront + kCameraClearance}},
              {"roomMax",
               {kHallMiddle + hallSide, kCeilingHeight - kWallThickness / 2 - kCameraClearance,
                kPillarLine - kPillarWidth / 2 - kCameraClearance}}});
    objects.push_back(rig);

    // The ad layer and the analytics wrapper live for the whole run; when the game came
    // through the menu these copies give way to the ones already there.
    json services = obj("Services");
    add(services, {{"type", "Ads_Manager"}});
    add(services, {{"type", "GameAnalytics"}});
    objects.push_back(services);

    json garage = obj(kStore, {kBaySpacing * 3.5f, 0, -10});
    add(garage, {{"type", "Store"},
                 {"cars", carPaths},
                 {"carPositions", positions},
                 {"CarEularAngle", angles},
                 {"Cam", "CameraRig"},
                 {"PreviousCar", "Canvas/StoreUI/PreviousCar"},
                 {"NextCar", "Canvas/StoreUI/NextCar"},
                 {"start", "Canvas/StoreUI/Start"},
                 {"play", "play"},
                 {"Purchase", "purchase"},
                 {"Price", "Canvas/StoreUI/PriceHolder/Price"},
                 {"PriceHolder", "Canvas/StoreUI/PriceHolder"},
                 {"cash", "Canvas/StoreUI/CashPanel/Cash"},
                 {"StartingDialog", "Canvas/StartingDialog"},
                 {"cmr", "CameraRig"},
                 {"storeUI", "Canvas/StoreUI"},
                 {"click", "click"},
                 {"music", "Music"},
                 {"stats", stats},
                 {"CameraView2BackButton", "Canvas/CameraView2BackButton"},
                 {"environment", "Environment"},
                 {"blackPanel", "Canvas/BlackPanel"},
                 {"disableRewardedImage", "Canvas/StoreUI/RewardedVideo/Cover"},
                 {"notice", "Canvas/Notice"}});
    objects.push_back(garage);

    json canvas = obj("Canvas");
    add(canvas, {{"type", "Canvas"}});
    json panels = ui("CarStats", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    for (int i = 0; i < state::kCarCount; ++i) panels["children"].push_back(statsPanel(i, catalog.at(i)));
    canvas["children"].push_back(panels);

    json storeUI = ui("StoreUI", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    storeUI["active"] = false;
    // The top bar hangs just below the banner's strip, its buttons centred in it.
    constexpr float kTopBar = 68;
    const float barMiddle = -kBannerBand - kTopBar / 2;
    json& top = child(storeUI, ui("TopBar", {0, -kBannerBand, 0}, rect({0, 1}, {1, 1}, {0.5, 1}, {0, kTopBar})));
    add(top, image({0.02, 0.025, 0.04, 0.7}));
    storeUI["children"].push_back(
        storeButton("Back", {90, barMiddle, 0}, {140, 56}, {0, 1}, {0.3, 0.33, 0.4}, "BACK", "backLevel"));
    add(storeUI["children"].back(), keys(false, {"back"}));
    json& cashPanel =
        child(storeUI, ui("CashPanel", {0, barMiddle, 0}, rect({0.5, 1}, {0.5, 1}, {0.5, 0.5}, {300, 56})));
    add(cashPanel, image({0.1, 0.1, 0.13, 0.95}, "panel"));
    json cashLabel = label("Cash", {0, 0, 0}, {280, 52}, state::cashText(0), 38, kGold);
    cashLabel["components"][1]["bold"] = true;
    cashPanel["children"].push_back(cashLabel);
    storeUI["children"].push_back(storeButton("FreeLook", {-90, barMiddle, 0}, {150, 56}, {1, 1}, {0.2, 0.45, 0.75},
                                              "360 VIEW", "switchCamera", 24));

    // The rewarded video: covered while no video is ready.
    json video = storeButton("RewardedVideo", {-120, 210, 0}, {210, 78}, {1, 0}, {0.85, 0.55, 0.1},
                             "FREE " + state::cashText(Ads_Manager::kRewardedVideoCash), "ShowRewardedAd", 24);
    json sub = label("Hint", {0, -28, 0}, {200, 20}, "watch a video", 16, {1, 0.95, 0.85});
    video["children"][0]["position"] = {0, 8, 0};
    video["children"].push_back(sub);
    json cover = ui("Cover", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    add(cover, image({0.08, 0.08, 0.1, 0.96}, "panel"));
    cover["children"].push_back(label("Caption", {0, 0, 0}, {200, 40}, "NO VIDEO YET", 20, {0.7, 0.7, 0.75}));
    video["children"].push_back(cover);
    storeUI["children"].push_back(video);

    // The timed reward: once a day the share button pays through the game's page. Half
    // of a rewarded video, which costs the player half a minute where this costs a tap,
    // and below the smallest level reward ($8,000), so driving stays the way to earn; a
    // month of days comes to about one mid-range car.
    constexpr int kShareCash = 5000;
    json share = ui("ShareReward", {-120, 110, 0}, rect({1, 0}, {1, 0}, {0.5, 0.5}, {210, 78}));
    add(share, image({0.25, 0.6, 0.3}, "panel"));
    add(share,
        {{"type", "UiButton"},
         {"onClick",
          {{{"target", "Canvas/StoreUI/ShareReward"}, {"component", "RewardedShare"}, {"handler", "ShareRewardClick"}},
           {{"target", "Canvas/StoreUI/ShareReward"}, {"component", "OpenUrl"}, {"handler", "Open"}}}}});
    add(share, {{"type", "RewardedShare"},
                {"rewardTimer", "Canvas/StoreUI/ShareReward/Timer"},
                {"timToWait", 86400000},
                {"rewardCash", kShareCash},
                {"shareTex", "Canvas/StoreUI/ShareReward/Caption"},
                {"ShareImg", "Canvas/StoreUI/ShareReward"}});
    // The game's own page; link addresses are configuration of the scene.
    add(share, {{"type", "OpenUrl"}, {"url", "https://stuntrun.example/games/stuntrun"}});
    // A page that does not open says so.
    share["components"].back()["onFailed"] = {
        {{"target", "Canvas/Notice"}, {"component", "Notice"}, {"handler", "Show"}, {"arg", Notice::kLinkFailed}}};
    json shareCaption = label("Caption", {0, 14, 0}, {200, 30}, "SHARE " + state::cashText(kShareCash), 24, kWhite);
    shareCaption["components"][1]["bold"] = true;
    share["children"].push_back(shareCaption);
    share["children"].push_back(label("Timer", {0, -16, 0}, {200, 26}, "Get\tReward !", 20, {1, 1, 0.85}));
    storeUI["children"].push_back(share);

    json prev = ui("PreviousCar", {510, -10, 0}, rect({0, 0.5}, {0, 0.5}, {0.5, 0.5}, {90, 90}));
    add(prev, image({1, 1, 1, 0.9}, "arrow_left"));
    add(prev, click(kStore, "Store", "previous"));
    add(prev, keys(false, {"left"}));
    storeUI["children"].push_back(prev);
    json nxt = ui("NextCar", {-70, -10, 0}, rect({1, 0.5}, {1, 0.5}, {0.5, 0.5}, {90, 90}));
    add(nxt, image({1, 1, 1, 0.9}, "arrow_right"));
    add(nxt, click(kStore, "Store", "next"));
    add(nxt, keys(false, {"right"}));
    storeUI["children"].push_back(nxt);

    json& holder = child(storeUI, ui("PriceHolder", {0, 150, 0}, rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {380, 60})));
    add(holder, image({0.02, 0.025, 0.04, 0.85}, "panel"));
    json price = label("Price", {0, 0, 0}, {360, 56}, "", 34, kGold);
    price["components"][1]["bold"] = true;
    holder["children"].push_back(price);
    json startButton = ui("Start", {0, 70, 0}, rect({0.5, 0}, {0.5, 0}, {0.5, 0.5}, {260, 96}));
    add(startButton, image(kWhite, "play"));
    add(startButton, {{"type", "UiButton"},
                      {"normalPicture", "play"},
                      {"onClick", {{{"target", kStore}, {"component", "Store"}, {"handler", "load"}}}}});
    // Buys the car on show or goes on with it.
    add(startButton, keys(true));
    storeUI["children"].push_back(startButton);
    canvas["children"].push_back(storeUI);

    json freeLookBack =
        storeButton("CameraView2BackButton", {100, 60, 0}, {160, 70}, {0, 0}, {0.3, 0.33, 0.4}, "BACK", "switchCamera");
    freeLookBack["active"] = false;
    add(freeLookBack, keys(false, {"back"}));
    freeLookBack["children"].push_back(label(
        "Hint", {440, 0, 0}, {620, 40}, "Drag to turn the camera, pinch or scroll to zoom", 22, {0.85, 0.88, 0.95}));
    canvas["children"].push_back(freeLookBack);

    // The welcome dims the hall behind it.
    json dialog = ui("StartingDialog", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    add(dialog, image({0, 0, 0, 0.55}));
    json& card = child(dialog, ui("Card", {0, 0, 0}, rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {620, 360})));
    add(card, image({0.04, 0.05, 0.09, 0.94}, "panel"));
    json welcome = label("Title", {0, 110, 0}, {580, 70}, "THE GARAGE", 56, kGold);
    welcome["components"][1]["bold"] = true;
    dialog["children"].push_back(welcome);
    dialog["children"].push_back(
        label("Text", {0, 20, 0}, {540, 90},
              "Eight machines, one garage. Browse, buy with your winnings, and pick your ride.", 26));
    dialog["children"].push_back(
        storeButton("Go", {0, -110, 0}, {280, 84}, {0.5, 0.5}, {0.2, 0.7, 0.3}, "LET'S GO", "StartGame", 34));
    // The welcome's one button closes it, by the default key or the back key.
    add(dialog["children"].back(), keys(true, {"back"}));
    canvas["children"].push_back(dialog);

    // Above the price and the buy button it speaks for.
    canvas["children"].push_back(notice("Canvas", {0, 245, 0}, {0.5, 0}));

    json black = ui("BlackPanel", {0, 0, 0}, rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}));
    add(black, image({0, 0, 0, 1}));
    canvas["children"].push_back(black);
    objects.push_back(canvas);

    // Played at 0.6 of the sound setting's volume, and not at all with the sound off.
    json music = {{"name", "Music"},
                  {"tag", "music"},
                  {"components",
                   {{{"type", "AudioSource"}, {"clip", "menu_music"}, {"loop", true}, {"volume", 0.6}},
                    {{"type", "SoundController"}, {"vol", 0.6}}}}};
    return {{"scene", "_Store"}, {"templates", {{"Music", music}}}, {"objects", objects}};
}

}  // namespace builder
