#pragma once
// One button flips the view between the chase camera and a free orbit camera.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_behaviour.h"

class CamSwitcher : public platform::Component {
    STUNT_COMPONENT(CamSwitcher)
public:
    static void describe(platform::ClassBuilder<CamSwitcher>& c);

    platform::Handle<platform::ChaseCamera> chaseCam;
    platform::Handle<platform::OrbitBehaviour> orbitCam;
    std::string click = "click";

    void ChangeCam();
};
