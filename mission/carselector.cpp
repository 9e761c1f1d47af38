/*
 * Settles which car is played as early as onCreated: the saved index is checked, replaced by 0 if
 * it is out of range or names a car not owned, and the cars not chosen are destroyed. Other
 * components reach the result through instance and playerCar.
 */
#include "mission/carselector.h"

#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/prefs/prefs_store.h"
#include "state/keys.h"

// Ahead of newLevelLoader at -20 and map at -10, which both read playerCar.
void carselector::describe(platform::ClassBuilder<carselector>& c) { c.order(-30).field("cars", &carselector::cars); }

void carselector::onCreated() {
    instance = this;
    _length = static_cast<int>(cars.size());
    int selected = engine().services().get<platform::PrefsStore>().getInt(state::kCurrentCar, 0);
    // The range test has to come first, since the number then indexes kCarKeys.
    if (selected < 0 || selected >= _length) {
        // Only a damaged store holds such a number; the first car is always owned.
        engine().log().warn("\"currentcar\" = {} names no car of the {} in this scene; driving car 0", selected,
                            _length);
        selected = 0;
    } else if (engine().services().get<platform::PrefsStore>().getInt(
                   state::kCarKeys[static_cast<std::size_t>(selected)], state::carOwnedDefault(selected)) != 1) {
        // The garage only selects owned cars; the first car is always owned.
        engine().log().warn("\"currentcar\" = {} is a car the player does not own; driving car 0", selected);
        selected = 0;
    }
    for (int i = 0; i < _length; ++i) {
        platform::SceneObject* car = cars[static_cast<std::size_t>(i)].get();
        if (!car) continue;
        if (i == selected) {
            playerCar = car->handle();
            car->setActive(true);
        } else {
            engine().destroy(*car);
        }
    }
}

void carselector::onDestroyed() {
    // If another selector has already taken instance, its registration is left alone.
    if (instance == this) instance = nullptr;
}
