#pragma once
// Mesh data shared by the renderer (draws it), the physics (hull and triangle
// colliders) and the body damage (moves its vertices). Headless: no GL here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_info.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position (flat shading: vertices are not shared)
    std::vector<std::uint32_t> indices;
    // Rises whenever positions change, so the renderer re-uploads.
    std::uint64_t version = 0;

    void recomputeNormals();
    void touch() { ++version; }
};

// A primitive of unit-ish size scaled by `size`: "box", "cylinder", "sphere", "wedge"
// (a ramp rising along +z), "plane" (x-z, facing up). Null for an unknown name.
std::shared_ptr<MeshData> makePrimitive(const std::string& primitive, const Vec3& size, int segments = 16);
bool isKnownPrimitive(const std::string& primitive);

// The shape and look of an object: a primitive from the scene file, or vertex data
// built by code, drawn with a colour and a material.
class MeshFilter : public Component {
    STUNT_COMPONENT(MeshFilter)
public:
    static void describe(ClassBuilder<MeshFilter>& c);

    std::string primitive = "box";
    Vec3 size{1, 1, 1};
    Color color{0.8f, 0.8f, 0.8f, 1};
    std::string material = "matte";  // matte, glossy, emissive, glass
    bool castShadows = true;
    bool visible = true;

    // The mesh, built from the primitive on first use; each instance owns its own copy,
    // so a dented car door dents one car only.
    MeshData& mesh();
    const MeshData* meshIfBuilt() const { return mesh_.get(); }
    void setMesh(std::shared_ptr<MeshData> mesh) { mesh_ = std::move(mesh); }

private:
    std::shared_ptr<MeshData> mesh_;
};

}  // namespace platform
