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
// `segments` is the number of sides of a cylinder or sphere, and the cuts along each
// edge of a box (a box with more cuts has more vertices to dent).
std::shared_ptr<MeshData> makePrimitive(const std::string& primitive, const Vec3& size, int segments = 16);
bool isKnownPrimitive(const std::string& primitive);

// One primitive placed inside a merged mesh: many small shapes of one colour (trees,
// kerb blocks, a course's road) drawn and loaded as one object.
struct MeshPiece {
    std::string primitive = "box";
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 size{1, 1, 1};
};

// The pieces merged into one mesh in the owner's local space; null when a piece names
// an unknown primitive.
std::shared_ptr<MeshData> mergePieces(const std::vector<MeshPiece>& pieces, int segments = 10);

template <>
struct FieldCodec<MeshPiece> {
    static void read(MeshPiece& out, const nlohmann::json& v, FieldReader& r);
};

// The shape and look of an object: a primitive from the scene file, or vertex data
// built by code, drawn with a colour and a material.
class MeshFilter : public Component {
    STUNT_COMPONENT(MeshFilter)
public:
    static void describe(ClassBuilder<MeshFilter>& c);

    std::string primitive = "box";
    Vec3 size{1, 1, 1};
    // Sides of a cylinder or sphere, cuts along each edge of a box; 0: the primitive's
    // own (16 sides, an uncut box).
    int segments = 0;
    // When given, the mesh is these pieces merged, and `primitive` and `size` are unused.
    std::vector<MeshPiece> pieces;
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
