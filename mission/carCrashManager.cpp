/*
 * Recomputes the damage when the DeformablePart on this same object reports a contact, though the
 * figure covers the parts of the whole hierarchy as collected on the first frame. From that one
 * figure onDeformation decides the wreck and sets the bar and the silhouette. The contact
 * subscription lasts from onEnabled to onDisabled.
 */
#include "mission/carCrashManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "mission/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/physics/hinge_joint.h"

// CrashDamage must be above 0 because the bar and the silhouette divide by it. The handler name
// "dis" has to match the one given to invoke.
void carCrashManager::describe(platform::ClassBuilder<carCrashManager>& c) {
    c.field("vehicle", &carCrashManager::vehicle)
        .field("CrashDamage", &carCrashManager::CrashDamage)
        .field("Bust", &carCrashManager::Bust)
        .field("HealthBar", &carCrashManager::HealthBar)
        .field("carImage", &carCrashManager::carImage)
        .handler("dis", &carCrashManager::dis)
        .check([](const carCrashManager& m) { return m.CrashDamage > 0 ? "" : "a CrashDamage above 0"; });
}

void carCrashManager::onEnabled() {
    auto* part = getComponent<platform::DeformablePart>();
    if (!part) return;
    // Remembered so that onDisabled unsubscribes from the very part used here, and only if it
    // still exists.
    subscribedTo_ = part->handleAs<platform::DeformablePart>();
    subscription_ = part->subscribeContact([this](const platform::Vec3&) { onDeformation(); });
}

void carCrashManager::onDisabled() {
    if (auto* part = subscribedTo_.get()) part->unsubscribeContact(subscription_);
    subscribedTo_.reset();
}

void carCrashManager::onFirstFrame() {
    imd.clear();
    for (auto* part : object().getComponentsInChildren<platform::DeformablePart>(true))
        imd.push_back(part->handleAs<platform::DeformablePart>());
    if (carImage) {
        platform::Color c = carImage->getColor();
        c.a = 1;
        carImage->setColor(c);
    }
    if (HealthBar) HealthBar->setFillAmount(1);
}

float carCrashManager::CarDamage() const {
    if (imd.empty()) return 0;
    float sum = 0;
    for (const auto& handle : imd) {
        const platform::DeformablePart* part = handle.get();
        if (!part) continue;  // removed from the scene: no mesh left to count
        const platform::SceneObject& o = part->object();
        // A part still attached, by a parent or a hinge, adds its own damage; one that has come
        // loose counts as a full 1 while it has a mesh.
        if (o.parent())
            sum += part->structuralDamage();
        else if (platform::hasHingeJoint(o))
            sum += part->structuralDamage();
        else
            sum += part->hasMesh() ? 1.0f : 0.0f;
    }
    // Removed parts stay in the divisor. Four parts, one loose at 1 and three at 0.1, sum to 1.3,
    // and 1.3 / 4 / 0.65 gives 0.5.
    return std::clamp(sum / static_cast<float>(imd.size()) / kDamageNormaliser, 0.0f, 1.0f);
}

void carCrashManager::onDeformation() {
    dm = CarDamage();
    platform::VehicleController* car = vehicle.get();
    if (dm > CrashDamage && car && car->canControl) {
        // Wrecked: the brakes take the car, the throttle shut and the handbrake on.
        car->takeControl({.throttle = 0.0f, .handbrake = 1.0f});
        if (Bust) Bust->setActive(true);
        invoke("dis", kBustSeconds);
        // Lets this component report the wreck once, even if the car is given control again.
        if (!chk) {
            engine().trace().emit("mission", {{"result", "wreck"}, {"damage", dm}});
            if (platform::SceneObject* gm = engine().findWithTag("gm"))
                if (auto* manager = gm->getComponent<GameManager>()) manager->MissionFailedBecause("WRECKED");
            chk = true;
        }
    }
    if (HealthBar) {
        // With a CrashDamage of 0.5, damage of 0.3 leaves a fill of 0.4, which is yellow, and a
        // silhouette alpha of 0.55.
        HealthBar->setFillAmount(1 - dm / CrashDamage);
        const float fill = HealthBar->fillAmount();
        // A fill of exactly 0.2 keeps the colour it had.
        if (fill > kRedBelow && fill < kYellowBelow)
            HealthBar->setColor({1, 235.0f / 255, 4.0f / 255, 1});
        else if (fill < kRedBelow)
            HealthBar->setColor({1, 0, 0, 1});
    }
    if (carImage) {
        platform::Color c = carImage->getColor();
        c.a = 1 - kSilhouetteFade * dm / CrashDamage;
        carImage->setColor(c);
    }
}

void carCrashManager::dis() {
    if (Bust) Bust->setActive(false);
}
