/*
 * Runs the garage screen: browsing cars, buying them, choosing one and going on to the level
 * screen. The index i of the car on show is the shared state: next and previous change it, showCar
 * redraws from it, and glide eases the camera rig towards its place frame by frame. Cash,
 * ownership and the chosen car live in the preferences store. Gliding waits until openGarage sets
 * starting, either from the welcome's button or at creation on a later visit.
 */
#include "garage/Store.h"

#include <fmt/format.h>

#include <cmath>

#include "controls/camRot.h"
#include "frontend/MusicPlayer.h"
#include "frontend/Notice.h"
#include "platform/audio/sound_player.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/ui/controls.h"
#include "services/Ads_Manager.h"
#include "services/GameAnalytics.h"
#include "state/cash.h"
#include "state/keys.h"

namespace {

// An empty handle is skipped, so a scene may leave optional objects unset.
void show(const platform::Handle<platform::SceneObject>& o, bool visible) {
    if (o) o->setActive(visible);
}

// A list of the scene with one entry per car of the catalogue.
template <class T>
std::string oneEach(const char* name, const std::vector<T>& list) {
    // An empty result means the list is fine; other text is the problem that the check in describe
    // returns.
    if (list.size() == Store::kCarCount) return "";
    return fmt::format("{} must hold {} entries, one per car in garage order (it holds {})", name, Store::kCarCount,
                       list.size());
}

// b - a brought into (-180, 180]: the short way round.
float shortestTurn(float a, float b) {
    // fmod keeps the sign of b - a, so d starts within (-360, 360) and one correction is enough.
    // From 350 to 10, d is -340 and becomes 20; exactly -180 becomes 180.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

void Store::describe(platform::ClassBuilder<Store>& c) {
    c.field("cars", &Store::cars)
        .field("carPositions", &Store::carPositions)
        .field("CarEularAngle", &Store::CarEularAngle)
        .field("Cam", &Store::Cam)
        .field("PreviousCar", &Store::PreviousCar)
        .field("NextCar", &Store::NextCar)
        .field("start", &Store::start)
        .field("play", &Store::play)
        .field("Purchase", &Store::Purchase)
        .field("Price", &Store::Price)
        .field("PriceHolder", &Store::PriceHolder)
        .field("cash", &Store::cash)
        .field("starting", &Store::starting)
        .field("StartingDialog", &Store::StartingDialog)
        .field("cmr", &Store::cmr)
        .field("storeUI", &Store::storeUI)
        .field("click", &Store::click)
        .field("music", &Store::music)
        .field("stats", &Store::stats)
        .field("CameraView2BackButton", &Store::CameraView2BackButton)
        .field("environment", &Store::environment)
        .field("blackPanel", &Store::blackPanel)
        .field("disableRewardedImage", &Store::disableRewardedImage)
        .field("notice", &Store::notice)
        .check([](const Store& s) {
            // Every rule of the garage indexes these by car number.
            for (const std::string& problem : {oneEach("cars", s.cars), oneEach("carPositions", s.carPositions),
                                               oneEach("CarEularAngle", s.CarEularAngle), oneEach("stats", s.stats)})
                if (!problem.empty()) return problem;
            return std::string();
        })
        .handler("next", &Store::next)
        .handler("previous", &Store::previous)
        .handler("load", &Store::load)
        .handler("backLevel", &Store::backLevel)
        .handler("StartGame", &Store::StartGame)
        .handler("switchCamera", &Store::switchCamera)
        .handler("ShowRewardedAd", &Store::ShowRewardedAd)
        .handler("active", &Store::active)
        .handler("EnableEnvironment", &Store::EnableEnvironment)
        .handler("SetPrice", &Store::SetPrice);
}

// The car must be a garage index: a negative number would become a huge one in the cast.
std::string Store::priceLabel(int car) { return "PRICE: " + state::cashText(kPrices[static_cast<std::size_t>(car)]); }

bool Store::owned(int car) const {
    const auto key = state::kCarKeys[static_cast<std::size_t>(car)];
    // Only a stored 1 means owned; carOwnedDefault answers for a car with no entry yet.
    return engine().services().get<platform::PrefsStore>().getInt(key, state::carOwnedDefault(car)) == 1;
}

void Store::onCreated() {
    ensureMusicPlayer(*this, music);
    invoke("EnableEnvironment", kEnvironmentDelay);
    invoke("SetPrice", kPriceDelay);
    // The index must be read and brought into range first, because openGarage, placeRig and owned
    // below all index by it.
    i = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentCar, 0);
    if (i < 0 || i >= kCarCount) {
        // Only a damaged store holds such a car; the stored value stays as it is until
        // the player browses onto a car of the garage.
        engine().log().warn("\"currentcar\" is {}, not a car of the garage; showing car 0", i);
        i = 0;
    }
    ShowStoreCash();
    // The welcomed flag lives in a service rather than in this component, so a later visit skips
    // the dialog. This must precede the test of starting below, which openGarage sets.
    if (engine().services().get<GarageVisits>().welcomed) openGarage();
    // The rig starts one car away and glide then carries it to the car on show: car 3 starts from
    // place 2, and car 0 from place 1 as none comes before it.
    if (starting) placeRig(i == 0 ? 1 : i - 1);
    // Clicks sound where the garage's camera stands once the rig is in place.
    if (platform::Camera* camera = platform::findMainCamera(engine())) {
        mainCameraPosition = camera->transform().position();
        mainCameraRotation = camera->transform().rotation();
    }
    // Does not go through refreshFace, which would store i as the current car and so overwrite a
    // damaged value that is to stay until the player browses.
    if (owned(i)) {
        setFace(play);
        show(PriceHolder, false);
    } else {
        setFace(Purchase);
        show(PriceHolder, true);
    }
    CheckingRewardedAd();
    engine().app().setTargetFrameRate(kFrameRate);
    engine().app().setSleepTimeout(platform::SleepTimeout::SystemSetting);
}

// Brings the car models and stats panels in line with i, whichever of them the scene left active.
void Store::onFirstFrame() {
    for (int car = 0; car < kCarCount; ++car) {
        show(cars[static_cast<std::size_t>(car)], car == i);
        show(stats[static_cast<std::size_t>(car)], car == i);
    }
}

void Store::onFrame() {
    // A rewarded video pays while the garage is open; the label and the button's cover
    // follow at once rather than at the next visit.
    if (engine().services().get<platform::PrefsStore>().getInt(state::kCash, 0) != shownCash_) ShowStoreCash();
    CheckingRewardedAd();
    // During the free look the rig is left alone; gliding would pull it back to the car's set
    // place.
    if (starting && !Rotating) glide();
}

void Store::glide() {
    if (!Cam) return;
    // Each frame covers a fraction of the way still left, so the move slows as it nears the car.
    // The clamp makes a very long frame land on the target instead of beyond it.
    const float t = std::clamp(kGlideRate * engine().clock().deltaTime(), 0.0f, 1.0f);
    platform::Transform& rig = Cam->transform();
    const platform::Vec3 pos = rig.position();
    const platform::Vec3 to = carPositions[static_cast<std::size_t>(i)];
    const platform::Vec3 angles = rig.eulerAngles();
    const platform::Vec3 aim = CarEularAngle[static_cast<std::size_t>(i)];
    // Each axis takes the short way round: from 350 towards 10 with t at 0.5 gives 350 + 0.5 * 20
    // = 360, where plain blending would swing back to 180.
    const platform::Vec3 turned{angles.x + t * shortestTurn(angles.x, aim.x),
                                angles.y + t * shortestTurn(angles.y, aim.y),
                                angles.z + t * shortestTurn(angles.z, aim.z)};
    rig.setPositionAndRotation(pos + (to - pos) * t, platform::quatFromEuler(turned));
}

void Store::placeRig(int car) {
    if (!Cam) return;
    Cam->transform().setPositionAndRotation(carPositions[static_cast<std::size_t>(car)],
                                            platform::quatFromEuler(CarEularAngle[static_cast<std::size_t>(car)]));
}

// The picture is recorded in face_ before the check for start, so the state is right even without
// a button object. A button takes the picture itself; a plain image is the fallback.
void Store::setFace(const std::string& picture) {
    face_ = picture;
    if (!start) return;
    if (auto* button = start->getComponent<platform::UiButton>())
        button->setNormalPicture(picture);
    else if (auto* image = start->getComponent<platform::FillImage>())
        image->picture = picture;
}

void Store::EnableEnvironment() {
    show(environment, true);
    show(blackPanel, false);
}

void Store::SetPrice() {
    // No panel shows behind the welcome; once the garage is open the shown car's stays.
    for (int car = 0; car < kCarCount; ++car) show(stats[static_cast<std::size_t>(car)], starting && car == i);
    // Car 0 and cars already owned show an empty price.
    if (Price) Price->setText(i >= 1 && !owned(i) ? priceLabel(i) : std::string());
}

void Store::StartGame() {
    playClick();
    openGarage();
}

// Needs i in range, as the stats are indexed by it. Setting starting is what lets onFrame glide
// the rig and SetPrice keep the panel up.
void Store::openGarage() {
    engine().services().get<GarageVisits>().welcomed = true;
    show(StartingDialog, false);
    show(storeUI, true);
    starting = true;
    show(stats[static_cast<std::size_t>(i)], true);
    hideArrowsFor(kArrowsAfterStart);
    ShowStoreCash();
}

void Store::active() {
    show(PreviousCar, true);
    show(NextCar, true);
}

// The arrows come back through the name "active", which describe binds to the method, so the two
// names must stay the same.
void Store::hideArrowsFor(double seconds) {
    show(PreviousCar, false);
    show(NextCar, false);
    invoke("active", seconds);
}

void Store::next() {
    playClick();
    // The list wraps round: with 5 places, last is 4 and next from there shows car 0. In either
    // branch i changes before showCar, which draws from it.
    const int last = static_cast<int>(carPositions.size()) - 1;
    if (i == last) {
        i = 0;
        showCar();
        hideArrowsFor(kArrowsAfterWrap);
    } else {
        ++i;
        showCar();
        hideArrowsFor(kArrowsAfterStep);
    }
}

// Mirrors next: from car 0 it wraps to the last place, and a wrap uses its own delay for the
// arrows.
void Store::previous() {
    playClick();
    if (i == 0) {
        i = static_cast<int>(carPositions.size()) - 1;
        showCar();
        hideArrowsFor(kArrowsAfterWrap);
    } else {
        --i;
        showCar();
        hideArrowsFor(kArrowsAfterStep);
    }
}

// Switches models, panels, price and button to the car i. The rig is not moved here; glide follows
// the new i over the coming frames.
void Store::showCar() {
    for (int car = 0; car < kCarCount; ++car) {
        show(cars[static_cast<std::size_t>(car)], car == i);
        show(stats[static_cast<std::size_t>(car)], car == i);
    }
    if (Price) Price->setText(i >= 1 && !owned(i) ? priceLabel(i) : std::string());
    refreshFace();
}

void Store::refreshFace() {
    if (owned(i)) {
        setFace(play);
        show(PriceHolder, false);
        // Browsing onto an owned car chooses it; a car not owned leaves the choice alone.
        engine().services().get<platform::PrefsStore>().setInt(state::kCurrentCar, i);
    } else {
        setFace(Purchase);
        show(PriceHolder, true);
    }
}

void Store::load() {
    playClick();
    if (showsPlay()) {
        if (GameAnalytics::instance) GameAnalytics::instance->SelectedItemEvent(GetCarName());
        show(blackPanel, true);
        engine().scenes().load("_LevelScreen");
    } else {
        buy();
    }
}

void Store::buy() {
    // Car 0 is not for sale, and the upper bound protects the price and key lookups below.
    if (i < 1 || i >= kCarCount) return;
    platform::PrefsStore& prefs = engine().services().get<platform::PrefsStore>();
    const int price = kPrices[static_cast<std::size_t>(i)];
    const int money = prefs.getInt(state::kCash, 0);
    // Cash equal to the price is enough. With 3000 in hand and a price of 5000, the notice asks
    // for 2000 more and nothing is written.
    if (money < price) {
        if (notice) notice->Show(fmt::format("NOT ENOUGH CASH: {} MORE", state::cashText(price - money)));
        return;
    }
    prefs.setInt(state::kCarKeys[static_cast<std::size_t>(i)], 1);
    prefs.setInt(state::kCurrentCar, i);
    prefs.setInt(state::kCash, money - price);
    // The display is changed piece by piece because showCar does not run after a purchase.
    // ShowStoreCash must follow the write, since it reads the cash from the store.
    if (Price) Price->setText("");
    setFace(play);
    show(PriceHolder, false);
    ShowStoreCash();
}

void Store::backLevel() {
    playClick();
    // Covers the garage until the requested scene takes its place.
    show(blackPanel, true);
    engine().scenes().load("_Menu");
}

void Store::switchCamera() {
    playClick();
    if (!cmr) return;
    // The enabled flag of cmr tells which mode is on: if set, this press ends the free look.
    // Clearing Rotating lets glide bring the rig back from the next frame on.
    if (cmr->enabled()) {
        Rotating = false;
        show(storeUI, true);
        cmr->setEnabled(false);
        hideArrowsFor(kArrowsAfterFreeLook);
        show(stats[static_cast<std::size_t>(i)], true);
        show(CameraView2BackButton, false);
    } else {
        Rotating = true;
        cmr->setEnabled(true);
        // Set at each entry, since the player may have browsed to another car since the last free
        // look.
        cmr->target = cars[static_cast<std::size_t>(i)];
        show(storeUI, false);
        show(stats[static_cast<std::size_t>(i)], false);
        show(CameraView2BackButton, true);
    }
}

void Store::ShowStoreCash() {
    // Remembers the amount on the label, so onFrame rewrites the text only when the stored cash
    // differs.
    shownCash_ = engine().services().get<platform::PrefsStore>().getInt(state::kCash, 0);
    if (cash) cash->setText(state::cashText(shownCash_));
}

void Store::CheckingRewardedAd() {
    if (!Ads_Manager::Instance || !disableRewardedImage) return;
    const bool ready = Ads_Manager::Instance->isRewardedAvailable();
    // The cover should be up exactly when no video is ready, so equal values mean it is wrong: up
    // with one ready, or down without. Otherwise this per-frame call changes nothing.
    if (disableRewardedImage->activeSelf() == ready) disableRewardedImage->setActive(!ready);
}

void Store::ShowRewardedAd() {
    playClick();
    if (Ads_Manager::Instance) Ads_Manager::Instance->ShowRewardedVideoAd();
}

// Names the stored car, not the one on show: after browsing from owned car 2 to unowned car 3 it
// still gives car 2. A stored number out of range gives the last name.
std::string Store::GetCarName() const {
    const int car = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentCar, 0);
    if (car < 0 || car >= static_cast<int>(kNames.size())) return std::string(kNames.back());
    return std::string(kNames[static_cast<std::size_t>(car)]);
}

// Uses the camera position recorded in onCreated, so clicks keep one place while the rig glides or
// turns.
void Store::playClick() {
    engine().services().get<platform::SoundPlayer>().playClipAtPoint(
        click, mainCameraPosition, engine().services().get<platform::PrefsStore>().getFloat(state::kSound, 0));
}
