#pragma once
// Turns the dents of all the car's parts into one damage figure, shows it as health
// and a fading silhouette, and wrecks the car past its crash limit.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/deform/deformable_part.h"
#include "platform/ui/graphics.h"
#include "platform/vehicle/vehicle_controller.h"

class carCrashManager : public platform::Component {
    STUNT_COMPONENT(carCrashManager)
public:
    static void describe(platform::ClassBuilder<carCrashManager>& c);

    // An average part damage of 0.65 already counts as total damage.
    static constexpr float kDamageNormaliser = 0.65f;
    static constexpr float kRedBelow = 0.2f;
    static constexpr float kYellowBelow = 0.45f;
    static constexpr float kSilhouetteFade = 0.75f;
    static constexpr double kBustSeconds = 1.25;

    std::vector<platform::Handle<platform::DeformablePart>> imd;
    platform::Handle<platform::VehicleController> vehicle;
    float CrashDamage = 0.5f;
    platform::Handle<platform::SceneObject> Bust;
    platform::Handle<platform::FillImage> HealthBar;
    platform::Handle<platform::FillImage> carImage;
    float dm = 0;
    bool chk = false;

    // The damage figure in [0, 1], over every part collected on the first frame.
    float CarDamage() const;
    void dis();

    void onEnabled() override;
    void onDisabled() override;
    void onFirstFrame() override;

private:
    void onDeformation();
    platform::Handle<platform::DeformablePart> subscribedTo_;
    platform::DeformablePart::SubscriptionId subscription_ = 0;
};
