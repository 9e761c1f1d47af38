/*
 * Runs once, on the first frame, and turns the saved level number into one index for three lists.
 * Its order of -20 puts it after carselector at -30, whose playerCar it moves.
 */
#include "mission/newLevelLoader.h"

#include "mission/carselector.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

void newLevelLoader::describe(platform::ClassBuilder<newLevelLoader>& c) {
    // Before the progress bar takes its start from the car's place.
    c.order(-20)
        .field("positions", &newLevelLoader::positions)
        .field("traps", &newLevelLoader::traps)
        .field("endingPoints", &newLevelLoader::endingPoints);
}

void newLevelLoader::onFirstFrame() {
    if (carselector::instance) car = carselector::instance->playerCar;
    const int level = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentLevel);
    // Checked before any arithmetic: a damaged store may hold any number.
    const bool inTable = level >= 1 && level <= static_cast<int>(positions.size());
    if (!inTable) engine().log().warn("level {} has no start pose among the {} of this scene", level, positions.size());
    // Subtracting only after the test keeps the lowest int from overflowing. The -1 matches no
    // entry, so the trap loop then destroys every set.
    const int k = level >= 1 ? level - 1 : -1;
    if (inTable && car && positions[static_cast<std::size_t>(k)]) {
        const platform::Transform& start = positions[static_cast<std::size_t>(k)]->transform();
        car->transform().setPosition(start.position());
        car->transform().setEulerAngles(start.eulerAngles());
    }
    for (int i = 0; i < static_cast<int>(traps.size()); ++i) {
        platform::SceneObject* set = traps[static_cast<std::size_t>(i)].get();
        if (!set) continue;
        // Level 3 gives k = 2: the set at index 2 is switched on and the others are destroyed.
        if (i == k)
            set->setActive(true);
        else
            engine().destroy(*set);
    }
    // Tested against its own size, because nothing here requires the three lists to be equally
    // long.
    if (k >= 0 && k < static_cast<int>(endingPoints.size()))
        if (platform::SceneObject* ending = endingPoints[static_cast<std::size_t>(k)].get()) ending->setActive(false);
}
