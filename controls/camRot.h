#pragma once
// The garage's free-look camera: it circles a car at a short distance, drifting round
// on its own. One finger dragged over the upper four fifths of the screen turns it at a
// rate set by how far the finger is from where it touched down; a pinch or the scroll
// wheel moves it nearer or further within a narrow band. Set up once; enabling it again
// resumes the orbit where it stopped.
#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

class camRot : public platform::Component {
    STUNT_COMPONENT(camRot)
public:
    static void describe(platform::ClassBuilder<camRot>& c);

    // A screen rectangle in pixels, origin at the bottom-left.
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        // Left and lower edges inside, right and upper edges outside.
        bool contains(platform::Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    };

    platform::Handle<platform::SceneObject> target;
    float distanceMin = 10;
    float distanceMax = 15;
    float distanceInitial = 12.5f;
    float scrollSpeed = 1;
    float xSpeed = 250;  // read by nothing
    float ySpeed = 120;  // read by nothing
    int yMinLimit = -40;
    int yMaxLimit = 80;

    float startTime = 0;  // read by nothing
    platform::Vec2 startPos{0, 0};
    bool left = false;  // read by nothing
    // The latest horizontal drag went right (or nowhere): the drift turns that way.
    bool right = false;
    bool upperLeft = false;   // read by nothing
    bool upperRight = false;  // read by nothing
    Rect TouchArea;
    // The drag's yaw step, added on every placement.
    float x1 = 0;
    bool move = false;
    platform::Mat4 calibrationMatrix{0.0f};  // read by nothing
    // The room the camera stays inside, in world space: where the orbit would take it
    // through a wall, it comes in along its line of sight, so the car stays in the middle
    // of the view. Left at zero, the orbit has no walls.
    platform::Vec3 roomMin{0, 0, 0};
    platform::Vec3 roomMax{0, 0, 0};

    // Pitch wrap of the orbit: steps of 180 degrees, then the limits.
    static float ClampAngle(float angle, float min, float max);

    // The orbit as it stands, for the garage's tests.
    float yaw() const { return x; }
    float pitch() const { return y; }
    float distance() const { return distanceCurrent; }
    // Puts the orbit at once at `yaw` and `pitch` degrees, `distance` metres out; the
    // limits hold from the next placement on.
    void setOrbit(float yaw, float pitch, float distance);

    void onFirstFrame() override;
    void onFrame() override;
    void onAfterFrame() override;

private:
    // How far out from `centre` along `out` the camera stands: the player's distance, or
    // less where the room's walls come nearer.
    float reach(platform::Vec3 centre, platform::Vec3 out) const;

    // Yaw round the target and pitch; both are replaced at set-up.
    float x = 112.7344f;
    float y = 486.6357f;
    float distanceCurrent = 0;
};
