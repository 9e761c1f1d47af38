// Collision shapes from collider components, sized by the object's scale.
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh.h"

namespace platform {

namespace {

// Any text other than "x" or "z", the empty string included, falls through to 1, the y axis.
int axisIndex(const std::string& axis) { return axis == "x" ? 0 : axis == "z" ? 2 : 1; }

// Round shapes cannot stretch unevenly, so their radius takes the largest stretch: a scale of (1,
// 2, -3) gives 3.
float maxOf(const Vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// The scale is baked into each point. The false leaves the bounds alone while points go in, so
// they are worked out once, after the loop.
std::unique_ptr<btCollisionShape> hullOf(const MeshData& mesh, const Vec3& scale) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& p : mesh.positions) hull->addPoint(toBt(p * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

}  // namespace

std::unique_ptr<btCollisionShape> BulletWorld::makeShape(Collider& collider, const Vec3& scale, PhysRecord& record,
                                                         bool forDynamic) {
    const Vec3 s = glm::abs(scale);
    switch (collider.shape()) {
        case ColliderShape::Box: {
            // Bullet takes half extents: a size of 2 at scale 3 gives 3. The floor keeps a flat
            // box from having zero thickness.
            const Vec3 half = glm::max(static_cast<BoxCollider&>(collider).size * s * 0.5f, Vec3(1e-3f));
            return std::make_unique<btBoxShape>(toBt(half));
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(static_cast<SphereCollider&>(collider).radius * maxOf(s), 1e-3f));
        case ColliderShape::Capsule: {
            auto& c = static_cast<CapsuleCollider&>(collider);
            const int axis = axisIndex(c.axis);
            const float r = std::max(c.radius * maxOf(s), 1e-3f);
            // The component's height spans the caps, while Bullet wants only the part between
            // them: height 2 with radius 0.5 leaves 1. A height under two radii clamps to 0, which
            // is a sphere.
            const float cylinder = std::max(c.height * s[axis] - 2 * r, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
        case ColliderShape::Cylinder: {
            auto& c = static_cast<CylinderCollider&>(collider);
            const int axis = axisIndex(c.axis);
            // The radius fills all three axes first, then the long axis is overwritten with half
            // the height.
            Vec3 half(c.radius * maxOf(s));
            half[axis] = c.height * s[axis] * 0.5f;
            half = glm::max(half, Vec3(1e-3f));
            if (axis == 0) return std::make_unique<btCylinderShapeX>(toBt(half));
            if (axis == 2) return std::make_unique<btCylinderShapeZ>(toBt(half));
            return std::make_unique<btCylinderShape>(toBt(half));
        }
        case ColliderShape::ConvexHull:
        case ColliderShape::TriangleMesh: {
            auto* filter = collider.getComponent<MeshFilter>();
            if (!filter || filter->mesh().positions.empty()) {
                if (engine_)
                    engine_->log().warn("{}: {} needs a MeshFilter with a mesh on the same object; using a small box",
                                        collider.object().path(), collider.info().name);
                return std::make_unique<btBoxShape>(btVector3(0.05f, 0.05f, 0.05f));
            }
            const MeshData& mesh = filter->mesh();
            // buildRecord passes forDynamic for kinematic bodies too, so the triangle path serves
            // only colliders that stand alone.
            if (collider.shape() == ColliderShape::ConvexHull || forDynamic) {
                if (collider.shape() == ColliderShape::TriangleMesh && engine_)
                    engine_->log().warn("{}: a MeshCollider cannot move with a rigid body; using its convex hull",
                                        collider.object().path());
                return hullOf(mesh, s);
            }
            auto triangles = std::make_unique<btTriangleMesh>(true, false);
            // Writing i + 2 keeps the unsigned test from wrapping on a short list and drops an
            // incomplete last triangle: 7 indices give two triangles.
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
                triangles->addTriangle(toBt(mesh.positions[mesh.indices[i]] * s),
                                       toBt(mesh.positions[mesh.indices[i + 1]] * s),
                                       toBt(mesh.positions[mesh.indices[i + 2]] * s), false);
            // With no whole triangle there is nothing to build a tree from, but the positions are
            // known not to be empty, so a hull still works.
            if (triangles->getNumTriangles() == 0) return hullOf(mesh, s);
            auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
            // The tree shape only points at the triangles, so the record must own them for as long
            // as the shape lives.
            record.meshes.push_back(std::move(triangles));
            return shape;
        }
    }
    return std::make_unique<btSphereShape>(0.05f);
}

}  // namespace platform
