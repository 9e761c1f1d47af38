#pragma once
// Where on a course a stuck car may be put back: points in the middle of the road,
// each with the heading along the road there, in course order, the start first. The
// course builder leaves them out of the run-up to a gate or a gap, so a car put back
// at rest always has the road to gather their speed again.
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

class SafePoints : public platform::Component {
    STUNT_COMPONENT(SafePoints)
public:
    static void describe(platform::ClassBuilder<SafePoints>& c);

    std::vector<platform::Vec3> positions;  // in the world, where the car is put
    std::vector<float> headings;            // degrees about the vertical, one a point
};
