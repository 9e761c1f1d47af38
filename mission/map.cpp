#include "mission/map.h"

#include <algorithm>
#include <cmath>

#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void map::describe(platform::ClassBuilder<map>& c) {
    c.order(-10)
        .field("Pointer", &map::Pointer)
        .field("distance", &map::distance)
        .field("distances", &map::distances)
        .check([](const map& m) -> std::string {
            // The covered share divides by the course length.
            if (!(m.distance > 0)) return "a distance above 0";
            for (float d : m.distances)
                if (!(d > 0)) return "distances that are all above 0";
            return "";
        });
}

void map::onFirstFrame() {
    _length = static_cast<int>(distances.size());
    const int level = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel);
    if (level >= 1 && level <= _length) distance = distances[static_cast<std::size_t>(level - 1)];
    if (carselector::instance) Player = carselector::instance->playerCar;
    if (Player) strtPos = Player->transform().position().z;
    if (Pointer) strtngPoint = Pointer->transform().localPosition().x;
}

void map::onAfterFrame() {
    if (!Player || !Pointer) return;
    // Absolute values let a course run toward negative z just as well.
    distanceCovered = (std::abs(Player->transform().position().z) - std::abs(strtPos)) / distance;
    platform::Transform& pointer = Pointer->transform();
    const platform::Vec3 local = pointer.localPosition();
    // The marker stops at the finish end of its strip; past the course length the car is
    // in the run-out, not beyond the finish.
    const float offset = std::min(std::abs(distanceCovered * kBarLength), kBarLength);
    pointer.setLocalPosition({strtngPoint + offset, local.y, local.z});
}
