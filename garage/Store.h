#pragma once
// The garage: one car of the eight at a time on the stage, browsed with two arrows while
// the camera rig glides from one car's viewpoint to the next; cars bought with cash; the
// car the player goes on with becomes the one the gameplay scene drives. Also the
// free-look view round the car, the rewarded video that pays cash, and the way back to
// the menu.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/prefab.h"
#include "platform/ui/graphics.h"

class camRot;
class Notice;

// What the garage remembers for the rest of the run, not between runs (a service of the
// run): the welcome has been seen, so a later visit (back from the level ring) opens the
// garage at once.
struct GarageVisits {
    bool welcomed = false;
};

class Store : public platform::Component {
    STUNT_COMPONENT(Store)
public:
    static void describe(platform::ClassBuilder<Store>& c);

    // The catalogue, in garage order. Car 0 is owned from the start and is not for sale.
    static constexpr int kCarCount = 8;
    static constexpr std::array<int, kCarCount> kPrices = {0, 60000, 95000, 115000, 145000, 180000, 200000, 220000};
    // What the price holder reads while the car on show is not owned: "PRICE: $60,000".
    static std::string priceLabel(int car);
    // The names the analytics wrapper hears; the ninth, empty, stands for no car.
    static constexpr std::array<std::string_view, kCarCount + 1> kNames = {
        "Mustang", "Mustang2", "GTR", "Audi", "Muscle", "BMW", "Police", "Skyline", ""};
    static constexpr double kEnvironmentDelay = 0.1;
    static constexpr double kPriceDelay = 0.11;
    static constexpr double kArrowsAfterStep = 0.5;
    static constexpr double kArrowsAfterWrap = 1.425;
    static constexpr double kArrowsAfterStart = 0.95;
    static constexpr double kArrowsAfterFreeLook = 0.5;
    static constexpr float kGlideRate = 3;
    static constexpr int kFrameRate = 30;

    std::vector<platform::Handle<platform::SceneObject>> cars;
    std::vector<platform::Vec3> carPositions;
    std::vector<platform::Vec3> CarEularAngle;
    platform::Handle<platform::SceneObject> Cam;
    platform::Handle<platform::SceneObject> PreviousCar;
    platform::Handle<platform::SceneObject> NextCar;
    platform::Handle<platform::SceneObject> start;
    std::string play = "play";
    std::string Purchase = "purchase";
    platform::Handle<platform::TextLabel> Price;
    platform::Handle<platform::SceneObject> PriceHolder;
    platform::Handle<platform::TextLabel> cash;
    bool starting = false;
    platform::Handle<platform::SceneObject> StartingDialog;
    platform::Handle<camRot> cmr;
    platform::Handle<platform::SceneObject> storeUI;
    std::string click = "click";
    platform::Prefab music;
    std::vector<platform::Handle<platform::SceneObject>> stats;
    platform::Handle<platform::SceneObject> CameraView2BackButton;
    platform::Handle<platform::SceneObject> environment;
    platform::Handle<platform::SceneObject> blackPanel;
    platform::Handle<platform::SceneObject> disableRewardedImage;
    // Says why a purchase did not happen.
    platform::Handle<Notice> notice;

    // Handlers bound to the garage's buttons.
    void next();
    void previous();
    void load();
    void backLevel();
    void StartGame();
    void switchCamera();
    void ShowRewardedAd();
    // Called by name, later.
    void active();
    void EnableEnvironment();
    void SetPrice();

    void buy();
    void ShowStoreCash();
    void CheckingRewardedAd();
    std::string GetCarName() const;

    // The car on display, and what the action button shows.
    int shownCar() const { return i; }
    bool showsPlay() const { return face_ == play; }
    bool freeLook() const { return Rotating; }

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    bool owned(int car) const;
    void showCar();
    void refreshFace();
    void setFace(const std::string& picture);
    void hideArrowsFor(double seconds);
    void playClick();
    void openGarage();
    void placeRig(int car);
    void glide();

    int i = 0;
    bool Rotating = false;
    platform::Vec3 mainCameraPosition{0, 0, 0};
    platform::Quat mainCameraRotation{1, 0, 0, 0};
    std::string face_;
    int shownCash_ = -1;
};
