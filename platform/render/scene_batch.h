#pragma once
// Every visible mesh of the scene baked into one world-space vertex list, so the
// whole course and car draw in one call (plus one for glass). Objects that neither
// move nor change keep their baked vertices between frames; a dented or moving part
// is re-baked alone. No GL here.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class Component;
class Engine;
class MeshFilter;

enum class Material : std::uint8_t { Matte = 0, Glossy = 1, Emissive = 2, Glass = 3 };
Material materialFromName(const std::string& name);

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    std::uint8_t color[4];
    std::uint8_t material[4];  // material code, then unused
};
static_assert(sizeof(MeshVertex) == 32);

class SceneBatch {
public:
    // Re-bakes what changed among the meshes the engine's `RenderMembers` knows; true
    // when the vertex list differs from last time.
    bool update(const Engine& engine);

    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    // Ranges of the list: [0, shadowCasters) casts shadows, [0, opaque) is opaque,
    // [opaque, size) is glass.
    std::size_t shadowCasters() const { return casters_; }
    std::size_t opaque() const { return opaque_; }
    int objects() const { return static_cast<int>(order_.size()); }

private:
    struct Entry {
        Handle<Component> owner;
        std::uint64_t meshVersion = ~0ull;
        const void* meshData = nullptr;
        Mat4 world{0.0f};
        std::uint8_t color[4] = {0, 0, 0, 0};
        Material material = Material::Matte;
        bool casts = true;
        std::vector<MeshVertex> baked;
        float extent = 0;  // largest side of the baked bounds
        bool seen = false;
    };
    static void bake(Entry& e, MeshFilter& mesh);

    std::unordered_map<const MeshFilter*, Entry> entries_;
    std::vector<const MeshFilter*> order_;
    std::vector<MeshVertex> vertices_;
    std::size_t casters_ = 0, opaque_ = 0;
};

}  // namespace platform
