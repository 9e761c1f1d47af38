#include "builder/gameplay_scene.h"

#include <fmt/format.h>

#include <cmath>

#include "builder/cars.h"
#include "builder/courses.h"
#include "builder/hud.h"
#include "builder/scene_json.h"
#include "state/keys.h"

namespace builder {

namespace {

// The drive's music at this share of the sound setting: an idling engine (0.3) is
// heard 6 dB above it, a revving one 15 dB above.
constexpr float kDriveMusicLevel = 0.6f;

// Millimetres are plenty for a course; shorter numbers keep the scene file small.
void roundNumbers(json& j) {
    if (j.is_number_float())
        j = std::round(j.get<double>() * 1000) / 1000;
    else if (j.is_structured())
        for (auto& v : j) roundNumbers(v);
}

// What rides in every car: the boost flame behind it, tagged "effect" (the boost button
// finds it, switches its emitter on and hides it until a boost), and the tracker that
// follows its progress along the route.
json inCar(json car, float length) {
    add(car, {{"type", "PlayerScript"}});
    json flame = obj("BoostFlame", {0, -0.05, -length / 2 - 0.3f}, {0, 180, 0});
    flame["tag"] = "effect";
    add(flame, {{"type", "ParticleEmitter"},
                {"enabled", false},
                {"rate", 140},
                {"lifetime", 0.4},
                {"speed", 8},
                {"spreadAngle", 10},
                {"startColor", {0.55, 0.75, 1.0, 1}},
                {"endColor", {1.0, 0.35, 0.05, 0}},
                {"startSize", 0.7},
                {"endSize", 0.15}});
    car["children"].push_back(flame);
    return car;
}

}  // namespace

json buildGameplayScene(const json& courses, const std::string& file, std::string& error) {
    if (!courses.is_object() || !courses.contains("levels") || !courses["levels"].is_array() ||
        courses["levels"].empty()) {
        error = file + ": levels: expected a list of levels";
        return nullptr;
    }
    json objects = json::array();
    json lighting = obj("Lighting");
    add(lighting, {{"type", "SceneLighting"},
                   {"sunAngles", {48, -30, 0}},
                   {"ambient", 0.5},
                   {"fogStart", 70},
                   {"fogEnd", 320},
                   {"shadowDistance", 45}});
    objects.push_back(lighting);

    json cars = obj("Cars");
    for (int i = 0; i < state::kCarCount; ++i) {
        json c = inCar(car(i), kCars[i].length);
        // Engine, tyres, crashes and the boost, heard from where the car is.
        add(c, {{"type", "CarAudio"}});
        cars["children"].push_back(std::move(c));
    }
    objects.push_back(cars);

    json starts = obj("StartPoints");
    json levels = obj("Levels");
    json endings = obj("EndingPoints");
    json positions = json::array(), traps = json::array(), endingPoints = json::array();
    json distances = json::array(), times = json::array();
    for (std::size_t i = 0; i < courses["levels"].size(); ++i) {
        const json& level = courses["levels"][i];
        const std::string where = fmt::format("{}: levels[{}]", file, i);
        if (!level.is_object() || !level.contains("pieces") || !level["pieces"].is_array()) {
            error = where + ": expected {\"time\": seconds, \"pieces\": [...]}";
            return nullptr;
        }
        if (!level.contains("time") || !level["time"].is_number() || !(level["time"].get<float>() > 0)) {
            error = where + ".time: expected a time limit above 0 seconds";
            return nullptr;
        }
        const int number = static_cast<int>(i) + 1;
        Course course;
        const std::string problem = buildCourse(number, level, where, course);
        if (!problem.empty()) {
            error = problem;
            return nullptr;
        }
        starts["children"].push_back(obj(fmt::format("Start{}", number), {course.originX, 0.9, kStartDistance}));
        // Only the level being played is built: the loader removes the others on the
        // first frame anyway, and building fifteen courses to keep one was most of the
        // cost of loading the level.
        course.root["buildWhen"] = {{"int", state::kCurrentLevel}, {"is", number}};
        levels["children"].push_back(std::move(course.root));
        endings["children"].push_back(std::move(course.ending));
        positions.push_back(fmt::format("StartPoints/Start{}", number));
        traps.push_back(fmt::format("Levels/Level{}", number));
        endingPoints.push_back(fmt::format("EndingPoints/End{}", number));
        // The progress bar counts from where the car starts.
        distances.push_back(course.length - kStartDistance);
        times.push_back(level["time"]);
    }
    objects.push_back(starts);
    objects.push_back(levels);
    objects.push_back(endings);

    // The heading an overturned car is set back on.
    objects.push_back(obj("Direction"));

    json camera = obj("MainCamera", {0, 4, -9}, {12, 0, 0});
    add(camera, {{"type", "Camera"}, {"main", true}, {"fieldOfView", 62}, {"farClip", 600}});
    // A car put back on the road moves a few metres at once: the camera cuts to it
    // rather than gliding across whatever stands between.
    add(camera, {{"type", "ChaseCamera"}, {"distance", 8}, {"height", 3.2}, {"snapDistance", 10}});
    // The slow-motion shot: low behind the car, so a jump shows against the sky.
    add(camera,
        {{"type", "SmoothFollow"}, {"enabled", false}, {"distance", 7}, {"height", 1.3}, {"heightDamping", 1.5}});
    add(camera, {{"type", "MotionBlur"}, {"enabled", false}});
    // The free view round the car, and the HUD's switch between it and the chase view.
    add(camera, {{"type", "OrbitBehaviour"}, {"enabled", false}, {"distance", 9}, {"pitch", 18}});
    add(camera, {{"type", "CamSwitcher"}, {"chaseCam", "MainCamera"}, {"orbitCam", "MainCamera"}});
    objects.push_back(camera);

    json setup = obj("LevelSetup");
    json carList = json::array();
    for (int i = 0; i < state::kCarCount; ++i) carList.push_back(fmt::format("Cars/{}", carName(i)));
    add(setup, {{"type", "carselector"}, {"cars", carList}});
    add(setup,
        {{"type", "newLevelLoader"}, {"positions", positions}, {"traps", traps}, {"endingPoints", endingPoints}});
    objects.push_back(setup);

    json gm = obj("gm");
    gm["tag"] = "gm";
    add(gm, {{"type", "GameManager"},
             {"IgnitionButton", "Canvas/IgnitionButton"},
             {"CarControls", "Canvas/CarControls"},
             {"MissionComplete", "Canvas/MissionComplete"},
             {"MissionFail", "Canvas/MissionFail"},
             {"Pause", "Canvas/Pause"},
             {"GamePlayUI", "Canvas/GamePlayUI"},
             {"controlsUI", "Canvas/CarControls"},
             {"tm", "gm"},
             {"NosTutorial", "Canvas/NosTutorial"},
             {"cashText", "Canvas/MissionComplete/Reward"},
             {"starsImage", "Canvas/MissionComplete/Star"},
             {"FailReason", "Canvas/MissionFail/Reason"},
             // Stopped when an end panel plays its stinger.
             {"driveMusic", "DriveMusic"},
             // The studio's other games; link addresses are configuration of the scene.
             {"promoA", "https://stuntrun.example/games/offroad"},
             {"promoB", "https://stuntrun.example/games/drift"}});
    add(gm, {{"type", "Timer"},
             {"enabled", false},
             {"SceneTimes", times},
             {"mins", "Canvas/GamePlayUI/TimeLabel"},
             {"TimeOver", "Canvas/TimeOver"},
             {"Filler", "Canvas/GamePlayUI/TimeBar"}});
    add(gm, {{"type", "map"}, {"Pointer", "Canvas/GamePlayUI/Progress/ProgressPointer"}, {"distances", distances}});
    // Puts a stuck car back at the last safe point of its course.
    add(gm, {{"type", "CarRescue"}, {"courses", traps}, {"ResetPrompt", "Canvas/GamePlayUI/ResetPrompt"}});
    // Records the run: the level's best is kept for a ghost, the last one for REPLAY.
    add(gm, {{"type", "RunRecorder"}});
    // Drives a recorded run again instead (REPLAY, play --replay, verify-run).
    add(gm, {{"type", "ReplayDirector"},
             {"overlay", "Canvas/ReplayOverlay"},
             {"chase", "MainCamera"},
             {"orbit", "MainCamera"},
             {"low", "MainCamera"},
             {"replayButtons", {"Canvas/MissionComplete/Replay", "Canvas/MissionFail/Replay"}},
             {"endPanels", {"Canvas/MissionComplete", "Canvas/MissionFail"}}});
    objects.push_back(gm);

    // The drive's music, from the scene's first frame: a quiet idle while the car waits
    // for START, then the band. It sits well under the engine, which must stay clear.
    json music = obj("DriveMusic");
    add(music, {{"type", "AudioSource"}, {"clip", "drive_music"}, {"loop", true}, {"volume", kDriveMusicLevel}});
    add(music, {{"type", "SoundController"}, {"vol", kDriveMusicLevel}});
    objects.push_back(music);

    // The ad layer and the analytics wrapper live for the whole run; when the game came
    // through the menu these copies give way to the ones already there.
    json services = obj("Services");
    add(services, {{"type", "Ads_Manager"}});
    add(services, {{"type", "GameAnalytics"}});
    objects.push_back(services);

    // The ghost of the level's best run, and how far ahead of it or behind the player is.
    json ghost = obj("Ghost");
    json looks = json::array(), templates = json::object();
    for (int i = 0; i < state::kCarCount; ++i) {
        const std::string name = "Ghost_" + carName(i);
        looks.push_back(name);
        templates[name] = ghostCar(i);
        templates[name]["name"] = name;
    }
    add(ghost, {{"type", "GhostCar"}, {"looks", looks}});
    add(ghost, {{"type", "GhostGap"},
                {"ghost", "Ghost"},
                {"label", "Canvas/GamePlayUI/GhostGap/Figure"},
                {"display", "Canvas/GamePlayUI/GhostGap"}});
    objects.push_back(ghost);

    objects.push_back(hud());
    json input = obj("PlayerInput");
    // Which steering controls are up follows the player's steering mode.
    add(input, {{"type", "SteeringModeControls"}, {"controls", "Canvas/CarControls"}});
    add(input, {{"type", "VehicleInputFeeder"},
                {"controls", "Canvas/CarControls"},
                {"boostButton", "Canvas/CarControls/BoostButton"}});
    objects.push_back(input);
    json scene = {{"scene", "_GamePlay"}, {"templates", templates}, {"objects", objects}};
    roundNumbers(scene);
    return scene;
}

}  // namespace builder
