#pragma once
// The look of a scene's air and light: one sun with shadows, a sky gradient, the
// ambient light it gives, and distance fog that melts far course into the horizon.
// A scene without one gets a bright midday default.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class SceneLighting : public Component {
    STUNT_COMPONENT(SceneLighting)
public:
    static void describe(ClassBuilder<SceneLighting>& c);

    // Where the sun shines toward, as Euler degrees (pitch down, yaw).
    Vec3 sunAngles{50, 35, 0};
    Color sunColor{1.0f, 0.96f, 0.88f, 1};
    float sunIntensity = 1.0f;
    Color skyTop{0.28f, 0.55f, 0.92f, 1};
    Color skyHorizon{0.78f, 0.89f, 0.98f, 1};
    Color ground{0.42f, 0.45f, 0.40f, 1};
    float ambient = 0.45f;
    Color fogColor{0.78f, 0.89f, 0.98f, 1};
    float fogStart = 60;
    float fogEnd = 260;
    bool shadows = true;
    // Half the side of the square around the view that casts shadows, in metres.
    float shadowDistance = 45;

    Vec3 sunDirection() const { return quatFromEuler(sunAngles) * kForward; }
};

}  // namespace platform
