#pragma once
// Every visible mesh of the scene baked into one world-space vertex list, so the
// whole course and car draw in a few calls (plus one for glass). A mesh's corners that
// are the same in position and normal (the two triangles of a flat quad share two) are
// baked once, and an index list says which corners make each triangle: the driver
// then shades a shared corner once. Objects that neither move nor change keep their
// baked vertices between frames; a dented or moving part is re-baked alone and
// written back in its own place. The lists are only laid out: each mesh keeps its own
// stretches, and the renderer's buffers are the one place the lists exist whole, so
// the vertices are held once. Each mesh is cut into runs of neighbouring triangles
// with their bounds, so a frame submits only the runs the eye (or the sun's shadow
// map) can see. No GL here.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class Component;
class Engine;
class MeshFilter;
struct MeshData;

enum class Material : std::uint8_t { Matte = 0, Glossy = 1, Emissive = 2, Glass = 3 };
Material materialFromName(const std::string& name);

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    std::uint8_t color[4];
    std::uint8_t material[4];  // material code, then unused
};
static_assert(sizeof(MeshVertex) == 32);

// Ranges of a list to draw, as first element and count side by side (the way a
// multi-draw takes them); neighbouring ranges are joined.
struct DrawRanges {
    std::vector<int> first;
    std::vector<int> count;
    std::size_t vertices = 0;
    // Whether the last range may grow: one that is kept apart takes nothing more.
    bool lastJoins = true;
    bool empty() const { return first.empty(); }
    void clear() {
        first.clear();
        count.clear();
        vertices = 0;
        lastJoins = true;
    }
    // `joins` false keeps the run in a range of its own, neither joining the last one
    // nor joined by the next.
    void add(int from, int n, bool joins = true);
};

class SceneBatch {
public:
    // Re-bakes what changed among the meshes the engine's `RenderMembers` knows; true
    // when the vertex list differs from last time.
    bool update(const Engine& engine);
    // What differs since the update before: the whole lists (`relaid`: a length
    // changed), or only the vertex ranges in `changed` and their meshes' indices.
    bool relaid() const { return relaid_; }
    const DrawRanges& changed() const { return changed_; }

    // How many vertices the list holds, and one of them.
    std::size_t size() const { return size_; }
    const MeshVertex& vertex(std::size_t index) const;
    // How many indices the index list holds (three a triangle), and one of them: the
    // place of a corner in the vertex list.
    std::size_t indexCount() const { return indexCount_; }
    std::uint32_t index(std::size_t at) const;
    // Calls `write(first, vertices, count, firstIndex, indices, indexCount)` for each
    // mesh whose stretches of the lists differ since the update before (every mesh
    // when `relaid`), in list order when relaid; the stretches fill both lists without
    // gaps then.
    template <class Write>
    void forEachChanged(Write&& write) const {
        for (const Entry* e : relaid_ ? laid_ : rewritten_)
            write(e->first, e->baked.data(), e->baked.size(), e->firstIndex, e->indices.data(), e->indices.size());
    }
    // Ranges of the index list: [0, shadowCasters) casts shadows, [0, opaque) is
    // opaque, [opaque, indexCount) is glass.
    std::size_t shadowCasters() const { return casters_; }
    std::size_t opaque() const { return opaque_; }
    int objects() const { return static_cast<int>(order_.size()); }

    // Picks what a frame submits, as ranges of the index list: the opaque and glass
    // runs that reach into the eye's
    // view volume (`eyeViewProj`, OpenGL clip space), and the casters that fall in the
    // sun's map across (`sunViewProj`'s x and y; nothing is dropped for its height
    // along the sun's ray). Only runs wholly outside are left out, so the picture is the
    // same as drawing everything.
    void cull(const Mat4& eyeViewProj, const Mat4& sunViewProj);
    // Submits everything instead.
    void cullNothing();
    const DrawRanges& shadowRanges() const { return shadowRanges_; }
    const DrawRanges& opaqueRanges() const { return opaqueRanges_; }
    const DrawRanges& glassRanges() const { return glassRanges_; }

    // Triangles in one run: neighbours in a mesh's own order, which the course's meshes
    // lay out along the course.
    static constexpr std::size_t kRunTriangles = 64;

private:
    struct Bounds {
        Vec3 centre{0}, half{0};
    };
    struct Entry {
        Handle<Component> owner;
        std::uint64_t meshVersion = ~0ull;
        const void* meshData = nullptr;
        Mat4 world{0.0f};
        std::uint8_t color[4] = {0, 0, 0, 0};
        Material material = Material::Matte;
        bool casts = true;
        std::vector<MeshVertex> baked;  // its distinct corners, in world space
        // Three a triangle: the places in the vertex list of the corners that make it,
        // for `baked` starting at `indicesBase` (0 when just found: indices into `baked`).
        std::vector<std::uint32_t> indices;
        std::size_t indicesBase = 0;
        std::vector<Bounds> runs;  // one for each kRunTriangles triangles
        float extent = 0;          // largest side of the baked bounds
        // The mesh its corners were found in, and the mesh's corner each is made of.
        const void* cornersOf = nullptr;
        std::uint64_t cornersVersion = ~0ull;
        bool cornersMirrored = false;
        std::vector<std::uint32_t> corners;
        bool seen = false;
        bool rebaked = false;
        std::size_t first = 0;       // where its vertices sit in the list
        std::size_t firstIndex = 0;  // where its indices sit in the index list
        std::size_t firstRun = 0;    // where its runs sit in `runs_`
        // Its vertex and index counts, and section, when last laid out.
        std::size_t laidCount = 0, laidIndices = 0;
        int laidSection = -1;
    };
    struct Run {
        Bounds bounds;
        int first = 0, count = 0;
    };
    static void findCorners(Entry& e, const MeshData& mesh, bool mirrored);
    static void bake(Entry& e, MeshFilter& mesh);
    static void placeIndices(Entry& e);
    void layOut();

    std::unordered_map<const MeshFilter*, Entry> entries_;
    std::vector<const MeshFilter*> order_;
    std::vector<const MeshFilter*> drawOrder_;
    // The meshes in list order, and those re-baked in place by the last update.
    std::vector<const Entry*> laid_, rewritten_;
    std::size_t size_ = 0, indexCount_ = 0;
    std::vector<Run> runs_;
    std::size_t casters_ = 0, opaque_ = 0;
    std::size_t casterRuns_ = 0, opaqueRuns_ = 0;
    bool relaid_ = false;
    DrawRanges changed_;
    DrawRanges shadowRanges_, opaqueRanges_, glassRanges_;
};

}  // namespace platform
