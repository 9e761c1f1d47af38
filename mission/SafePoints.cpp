/*
 * Registers the two parallel lists of a course's safe points and refuses a component whose list
 * lengths differ.
 */
#include "mission/SafePoints.h"

#include "platform/core/field_codec.h"

void SafePoints::describe(platform::ClassBuilder<SafePoints>& c) {
    c.field("positions", &SafePoints::positions)
        .field("headings", &SafePoints::headings)
        .check([](const SafePoints& p) {
            return p.positions.size() == p.headings.size() ? "" : "one heading for each of the positions";
        });
}
