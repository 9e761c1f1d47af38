#pragma once
// Collision shapes on scene objects. A collider with no rigid body of its own belongs
// to the nearest rigid body among its ancestors (a car's parts make one compound
// body); with none it is static. A trigger collider reports enter, stay and leave
// instead of colliding. These are plain data: the physics world reads them.
#include <string>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, ConvexHull, TriangleMesh };

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0, 0, 0};  // offset in the object's local space
    float friction = 0.6f;
    float restitution = 0.1f;

    virtual ColliderShape shape() const = 0;
    // The rigid body this collider moves with, or null when it is static.
    class RigidBody* attachedBody() const;

protected:
    template <class T>
    static void describeCollider(ClassBuilder<T>& c) {
        c.field("isTrigger", &T::isTrigger)
            .field("center", &T::center)
            .field("friction", &T::friction)
            .field("restitution", &T::restitution);
    }
};

class BoxCollider : public Collider {
    STUNT_COMPONENT(BoxCollider)
public:
    static void describe(ClassBuilder<BoxCollider>& c);
    Vec3 size{1, 1, 1};
    ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
    STUNT_COMPONENT(SphereCollider)
public:
    static void describe(ClassBuilder<SphereCollider>& c);
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

// Axis "x", "y" or "z" of the object's local space.
class CapsuleCollider : public Collider {
    STUNT_COMPONENT(CapsuleCollider)
public:
    static void describe(ClassBuilder<CapsuleCollider>& c);
    float radius = 0.5f;
    float height = 2;  // end to end, caps included
    std::string axis = "y";
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

class CylinderCollider : public Collider {
    STUNT_COMPONENT(CylinderCollider)
public:
    static void describe(ClassBuilder<CylinderCollider>& c);
    float radius = 0.5f;
    float height = 1;
    std::string axis = "y";
    ColliderShape shape() const override { return ColliderShape::Cylinder; }
};

// The convex hull of the MeshFilter on the same object.
class ConvexHullCollider : public Collider {
    STUNT_COMPONENT(ConvexHullCollider)
public:
    static void describe(ClassBuilder<ConvexHullCollider>& c);
    ColliderShape shape() const override { return ColliderShape::ConvexHull; }
};

// The triangles of the MeshFilter on the same object; static only (the course).
class MeshCollider : public Collider {
    STUNT_COMPONENT(MeshCollider)
public:
    static void describe(ClassBuilder<MeshCollider>& c);
    ColliderShape shape() const override { return ColliderShape::TriangleMesh; }
};

}  // namespace platform
