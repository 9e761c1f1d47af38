/*
 * Gives a physics test an engine whose time moves only as frames are ticked, with the physics
 * system added and builders that place objects in its scene. A test builds its objects, attaches
 * probes where callbacks matter, runs for some seconds and then reads transforms or recorded
 * events. The probes stamp each event with the physics step count, which lets a test check order
 * and spacing as well as totals. Objects and probes are handed out as references while the engine
 * holds them, so they are used only while the world lives.
 */
#pragma once
// A headless engine with the physics world, and builders for the few things physics
// tests need: ground, boxes, balls, zones and a car.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/contact.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/setup/standard_setup.h"
#include "platform/vehicle/car_data.h"
#include "platform/vehicle/vehicle_controller.h"

namespace stunt_test {

// Member order matters: the engine is built on prefs, and physics refers to the system handed over
// to the engine, so prefs must come first and physics last.
struct PhysicsWorld {
    platform::PrefsStore prefs;
    platform::StandardEngine engine{prefs};
    platform::PhysicsSystem& physics;

    PhysicsWorld()
        : physics(
              static_cast<platform::PhysicsSystem&>(engine.addSystem(std::make_unique<platform::PhysicsSystem>()))) {}

    void run(double seconds, double fps = 60) {
        // Rounded, not truncated, so run(1.0 / 60) is exactly one frame; run(0.001) gives 0.06
        // frames and ticks nothing.
        const int frames = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < frames; ++i) engine.tick(1.0 / fps);
    }

    platform::SceneObject& staticBox(const std::string& name, platform::Vec3 position, platform::Vec3 size) {
        auto& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<platform::BoxCollider>().size = size;
        return o;
    }
    // The box is 1 m thick and centred at y = -0.5, so its top lies at y = 0. Along z it reaches
    // from -600 to 2400.
    platform::SceneObject& ground() { return staticBox("Ground", {0, -0.5f, 900}, {400, 1, 3000}); }

    platform::SceneObject& zone(const std::string& name, platform::Vec3 position, platform::Vec3 size) {
        auto& o = engine.createObject(name);
        o.transform().setPosition(position);
        auto& c = o.addComponent<platform::BoxCollider>();
        c.size = size;
        c.isTrigger = true;
        return o;
    }

    // Position is the centre, so a ball lying on the ground has y equal to its radius.
    platform::SceneObject& ball(const std::string& name, platform::Vec3 position, float mass = 1, float radius = 0.5f) {
        auto& o = engine.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<platform::SphereCollider>().radius = radius;
        o.addComponent<platform::RigidBody>().mass = mass;
        return o;
    }

    // The garage the cars are built from: the game's own content/cars.json.
    const platform::CarCatalog& cars() {
        return engine.services().get<platform::CarCatalogService>().catalog(engine.log());
    }

    // The proving ground's car: the body comes from car `index` of content/cars.json.
    platform::VehicleController& car(int index = 0, platform::Vec3 position = {0, 0.7f, 0}) {
        auto& o = engine.createObject("Car");
        o.setTag("Player");
        o.transform().setPosition(position);
        auto& vc = o.addComponent<platform::VehicleController>();
        vc.carIndex = index;
        o.addComponent<platform::RigidBody>();
        auto& box = o.addComponent<platform::BoxCollider>();
        box.size = {1.8f, 0.8f, 4.2f};
        // Relative to the car the box spans y from -0.15 to 0.65; at the default height of 0.7 its
        // underside starts 0.55 above the ground.
        box.center = {0, 0.25f, 0};
        return vc;
    }
};

// Records the physics moments an object's components hear, in order.
class PhysicsProbe : public platform::Component {
    STUNT_COMPONENT(PhysicsProbe)
public:
    struct Event {
        std::string what;
        std::string other;
        std::uint64_t step;
        // Stays 0 for trigger events and for "part", which carry no contact.
        float impulse;
    };
    std::vector<Event> events;
    platform::PhysicsSystem* physics = nullptr;

    // Without a physics system each event is stamped 0, so step comparisons need a probe made
    // through probe().
    std::uint64_t step() const { return physics ? physics->stepCount() : 0; }
    void onTriggerEnter(platform::Collider& c) override { events.push_back({"enter", c.object().name(), step(), 0}); }
    void onTriggerStay(platform::Collider& c) override { events.push_back({"stay", c.object().name(), step(), 0}); }
    void onTriggerLeave(platform::Collider& c) override { events.push_back({"leave", c.object().name(), step(), 0}); }
    void onCollisionEnter(const platform::Contact& c) override {
        events.push_back({"hit", c.other->name(), step(), c.impulse});
    }
    void onCollisionStay(const platform::Contact& c) override {
        events.push_back({"touch", c.other->name(), step(), c.impulse});
    }
    void onCollisionLeave(platform::SceneObject& o) override { events.push_back({"part", o.name(), step(), 0}); }

    int count(const std::string& what) const {
        int n = 0;
        for (auto& e : events) n += e.what == what;
        return n;
    }
};

inline PhysicsProbe& probe(PhysicsWorld& w, platform::SceneObject& o) {
    auto& p = o.addComponent<PhysicsProbe>();
    p.physics = &w.physics;
    return p;
}

}  // namespace stunt_test
