#include "platform/render/scene_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/mesh.h"
#include "platform/render/render_members.h"

namespace platform {

Material materialFromName(const std::string& name) {
    if (name == "glossy") return Material::Glossy;
    if (name == "emissive") return Material::Emissive;
    if (name == "glass") return Material::Glass;
    return Material::Matte;
}

namespace {
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Where an entry's vertices go in the list: opaque casters, opaque others, glass.
int sectionOf(Material material, bool casts) { return material == Material::Glass ? 2 : casts ? 0 : 1; }
constexpr std::size_t kUnplaced = ~std::size_t{0};

// The inner sides of a clip volume's planes (a point p is inside where dot(plane,
// (p, 1)) >= 0): x, y, then z, each from below and from above.
struct ClipPlanes {
    Vec4 planes[6];
    int count = 0;
    ClipPlanes(const Mat4& m, int n) : count(n) {
        auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        for (int k = 0; k < n; ++k) planes[k] = row(3) + (k % 2 ? -1.0f : 1.0f) * row(k / 2);
    }
    // Whether the box lies wholly outside one of them; its triangles would be clipped
    // away to the last pixel.
    bool excludes(const Vec3& centre, const Vec3& half) const {
        for (int k = 0; k < count; ++k) {
            const Vec3 n(planes[k]);
            if (glm::dot(n, centre) + planes[k].w + glm::dot(glm::abs(n), half) < 0) return true;
        }
        return false;
    }
    // Whether the box lies wholly inside all of them: no corner of its triangles needs
    // clipping.
    bool contains(const Vec3& centre, const Vec3& half) const {
        for (int k = 0; k < count; ++k) {
            const Vec3 n(planes[k]);
            if (glm::dot(n, centre) + planes[k].w - glm::dot(glm::abs(n), half) < 0) return false;
        }
        return true;
    }
};
}  // namespace

void DrawRanges::add(int from, int n, bool joins) {
    if (n <= 0) return;
    if (joins && lastJoins && !first.empty() && first.back() + count.back() == from)
        count.back() += n;
    else {
        first.push_back(from);
        count.push_back(n);
    }
    lastJoins = joins;
    vertices += static_cast<std::size_t>(n);
}

void SceneBatch::findCorners(Entry& e, const MeshData& mesh, bool mirrored) {
    // Corners alike in position and normal, bit for bit, bake alike wherever the mesh
    // is placed, so each is baked once and shared by the triangles that use it. They are
    // told apart by an open-addressed table of the corners found so far.
    struct Corner {
        Vec3 position, normal;
        // Bit for bit, as the table hashes them: -0 and 0 bake apart, and a NaN matches itself.
        bool operator==(const Corner& o) const {
            return std::memcmp(this, &o, sizeof(Corner)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
        }
    };
    static_assert(sizeof(Corner) == 6 * sizeof(float));
    auto cornerOf = [&](std::uint32_t idx) {
        return Corner{mesh.positions[idx], idx < mesh.normals.size() ? mesh.normals[idx] : Vec3(0, 1, 0)};
    };
    auto hash = [](const Corner& c) {
        std::uint32_t w[6];
        std::memcpy(w, &c, sizeof w);
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t x : w) h = (h ^ x) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    };
    constexpr std::uint32_t kFree = ~std::uint32_t{0};
    std::size_t mask = 15;
    while (mask < mesh.indices.size() * 2) mask = mask * 2 + 1;
    std::vector<std::uint32_t> table(mask + 1, kFree);
    e.corners.clear();
    e.indices.clear();
    e.indices.reserve(mesh.indices.size());
    e.indicesBase = 0;
    const std::size_t count = mesh.indices.size() - mesh.indices.size() % 3;
    for (std::size_t i = 0; i < count; i += 3) {
        std::uint32_t tri[3];
        bool whole = true;
        for (std::size_t k = 0; k < 3 && whole; ++k) {
            // A mirrored object (one negative scale) turns its triangles inside out.
            const std::uint32_t idx = mesh.indices[i + (mirrored ? 2 - k : k)];
            whole = idx < mesh.positions.size();
            if (!whole) break;
            const Corner c = cornerOf(idx);
            std::size_t slot = hash(c) & mask;
            while (table[slot] != kFree && !(cornerOf(e.corners[table[slot]]) == c)) slot = (slot + 1) & mask;
            if (table[slot] == kFree) {
                table[slot] = static_cast<std::uint32_t>(e.corners.size());
                e.corners.push_back(idx);
            }
            tri[k] = table[slot];
        }
        // A triangle naming a corner the mesh does not have is left out.
        if (whole) e.indices.insert(e.indices.end(), tri, tri + 3);
    }
    e.cornersOf = &mesh;
    e.cornersVersion = mesh.version;
    e.cornersMirrored = mirrored;
}

void SceneBatch::bake(Entry& e, MeshFilter& filter) {
    const MeshData& mesh = filter.mesh();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(e.world)));
    const bool mirrored = glm::determinant(glm::mat3(e.world)) < 0;
    if (e.cornersOf != &mesh || e.cornersVersion != mesh.version || e.cornersMirrored != mirrored)
        findCorners(e, mesh, mirrored);
    e.baked.resize(e.corners.size());
    MeshVertex v;
    std::memcpy(v.color, e.color, 4);
    v.material[0] = static_cast<std::uint8_t>(e.material);
    v.material[1] = v.material[2] = v.material[3] = 0;
    for (std::size_t i = 0; i < e.corners.size(); ++i) {
        const std::uint32_t idx = e.corners[i];
        v.position = Vec3(e.world * Vec4(mesh.positions[idx], 1));
        const Vec3 n = idx < mesh.normals.size() ? normalMatrix * mesh.normals[idx] : Vec3(0, 1, 0);
        const float len = glm::length(n);
        v.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
        e.baked[i] = v;
    }
    Vec3 lo(1e30f), hi(-1e30f);
    e.runs.clear();
    constexpr std::size_t kRunIndices = kRunTriangles * 3;
    const auto base = static_cast<std::uint32_t>(e.indicesBase);
    for (std::size_t from = 0; from < e.indices.size(); from += kRunIndices) {
        Vec3 runLo(1e30f), runHi(-1e30f);
        const std::size_t to = std::min(e.indices.size(), from + kRunIndices);
        for (std::size_t i = from; i < to; ++i) {
            const Vec3& p = e.baked[e.indices[i] - base].position;
            runLo = glm::min(runLo, p);
            runHi = glm::max(runHi, p);
        }
        lo = glm::min(lo, runLo);
        hi = glm::max(hi, runHi);
        // A little wider than the triangles: the GPU's arithmetic for a vertex on the
        // edge of the view may round the other way than ours.
        const Vec3 centre = (runLo + runHi) * 0.5f;
        const Vec3 far = glm::max(glm::abs(runLo), glm::abs(runHi));
        const float margin = 1e-3f + 1e-5f * std::max({far.x, far.y, far.z});
        e.runs.push_back({centre, (runHi - runLo) * 0.5f + Vec3(margin)});
    }
    e.extent = e.indices.empty() ? 0 : std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

const MeshVertex& SceneBatch::vertex(std::size_t index) const {
    // The last stretch that starts at or before `index`.
    auto it =
        std::upper_bound(laid_.begin(), laid_.end(), index, [](std::size_t i, const Entry* e) { return i < e->first; });
    const Entry& e = **std::prev(it);
    return e.baked[index - e.first];
}

std::uint32_t SceneBatch::index(std::size_t at) const {
    auto it = std::upper_bound(laid_.begin(), laid_.end(), at,
                               [](std::size_t i, const Entry* e) { return i < e->firstIndex; });
    const Entry& e = **std::prev(it);
    return e.indices[at - e.firstIndex];
}

bool SceneBatch::update(const Engine& engine) {
    relaid_ = false;
    changed_.clear();
    rewritten_.clear();
    bool changed = false;
    std::vector<const MeshFilter*> order;
    static const Members<MeshFilter> kNone;
    const RenderMembers* members = RenderMembers::of(engine);
    for (MeshFilter* filter : members ? members->meshes() : kNone) {
        if (!filter->visible || !filter->isActiveAndEnabled()) continue;
        Entry& e = entries_[filter];
        if (e.owner.get() != filter) {
            // A new mesh, or a new one built where a destroyed one lived.
            e = Entry{};
            e.owner = filter->handle();
            e.laidCount = kUnplaced;
        }
        const Mat4 world = filter->transform().worldMatrix();
        const MeshData& mesh = filter->mesh();
        const Color& col = filter->color;
        Material mat = materialFromName(filter->material);
        const std::uint8_t rgba[4] = {channel(col.r), channel(col.g), channel(col.b),
                                      channel(mat == Material::Glass && col.a >= 1 ? 0.45f : col.a)};
        if (e.meshVersion != mesh.version || e.meshData != &mesh || e.world != world ||
            std::memcmp(e.color, rgba, 4) != 0 || e.material != mat || e.casts != filter->castShadows) {
            e.meshVersion = mesh.version;
            e.meshData = &mesh;
            e.world = world;
            std::memcpy(e.color, rgba, 4);
            e.material = mat;
            e.casts = filter->castShadows;
            bake(e, *filter);
            e.rebaked = true;
            changed = true;
        }
        e.seen = true;
        order.push_back(filter);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.seen) {
            it = entries_.erase(it);
            changed = true;
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    if (order != order_) changed = true;
    if (!changed) return false;
    order_ = std::move(order);

    // Opaque casters, then opaque others, then glass. Within each, small things first:
    // the ground and the hills come last and fill only what is left, so the depth
    // test spares most of their pixels.
    std::vector<const MeshFilter*> drawOrder = order_;
    std::stable_sort(drawOrder.begin(), drawOrder.end(),
                     [&](const MeshFilter* a, const MeshFilter* b) { return entries_[a].extent < entries_[b].extent; });
    // In the same order and the same sizes the moved parts are written back where they
    // were; the rest of the list stays as it is.
    bool inPlace = drawOrder == drawOrder_;
    for (const MeshFilter* f : drawOrder) {
        if (!inPlace) break;
        const Entry& e = entries_[f];
        inPlace = e.laidCount == e.baked.size() && e.laidIndices == e.indices.size() &&
                  e.laidSection == sectionOf(e.material, e.casts);
    }
    drawOrder_ = std::move(drawOrder);
    if (!inPlace) {
        layOut();
        return true;
    }
    for (const MeshFilter* f : drawOrder_) {
        Entry& e = entries_[f];
        if (!e.rebaked) continue;
        e.rebaked = false;
        rewritten_.push_back(&e);
        placeIndices(e);
        for (std::size_t i = 0; i < e.runs.size(); ++i) runs_[e.firstRun + i].bounds = e.runs[i];
        changed_.add(static_cast<int>(e.first), static_cast<int>(e.baked.size()));
    }
    return true;
}

void SceneBatch::placeIndices(Entry& e) {
    // Moved by the same distance as its vertices (modulo 2^32, so either way).
    if (e.indicesBase == e.first) return;
    const auto by = static_cast<std::uint32_t>(e.first - e.indicesBase);
    for (std::uint32_t& i : e.indices) i += by;
    e.indicesBase = e.first;
}

void SceneBatch::layOut() {
    // Only what moved in the list, or was re-baked, needs uploading again: moving parts
    // trading places among the small things first leave the big course behind them
    // where it was. A list of another length goes up whole.
    const std::size_t oldSize = size_, oldIndices = indexCount_;
    size_ = 0;
    indexCount_ = 0;
    laid_.clear();
    runs_.clear();
    auto append = [&](int section) {
        for (const MeshFilter* f : drawOrder_) {
            Entry& e = entries_[f];
            if (sectionOf(e.material, e.casts) != section) continue;
            const bool moved = e.rebaked || e.laidCount == kUnplaced || e.first != size_ || e.firstIndex != indexCount_;
            if (moved) {
                changed_.add(static_cast<int>(size_), static_cast<int>(e.baked.size()));
                rewritten_.push_back(&e);
            }
            e.rebaked = false;
            e.first = size_;
            e.firstIndex = indexCount_;
            if (moved) placeIndices(e);
            e.firstRun = runs_.size();
            e.laidCount = e.baked.size();
            e.laidIndices = e.indices.size();
            e.laidSection = section;
            for (std::size_t i = 0; i < e.runs.size(); ++i) {
                const std::size_t from = i * kRunTriangles * 3;
                const std::size_t n = std::min(kRunTriangles * 3, e.indices.size() - from);
                runs_.push_back({e.runs[i], static_cast<int>(e.firstIndex + from), static_cast<int>(n)});
            }
            laid_.push_back(&e);
            size_ += e.baked.size();
            indexCount_ += e.indices.size();
        }
    };
    append(0);
    casters_ = indexCount_;
    casterRuns_ = runs_.size();
    append(1);
    opaque_ = indexCount_;
    opaqueRuns_ = runs_.size();
    append(2);
    relaid_ = size_ != oldSize || indexCount_ != oldIndices;
    if (relaid_) {
        changed_.clear();
        rewritten_.clear();
    }
}

void SceneBatch::cull(const Mat4& eyeViewProj, const Mat4& sunViewProj) {
    shadowRanges_.clear();
    opaqueRanges_.clear();
    glassRanges_.clear();
    // A software driver clips a whole stretch of vertices the slow way once one of
    // them lies outside the view, so runs that straddle an edge go apart from the runs
    // wholly inside, which then take the fast way however long their range.
    const ClipPlanes eye(eyeViewProj, 6), sun(sunViewProj, 4), sunVolume(sunViewProj, 6);
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const Run& r = runs_[i];
        if (i < casterRuns_ && !sun.excludes(r.bounds.centre, r.bounds.half))
            shadowRanges_.add(r.first, r.count, sunVolume.contains(r.bounds.centre, r.bounds.half));
        if (!eye.excludes(r.bounds.centre, r.bounds.half))
            (i < opaqueRuns_ ? opaqueRanges_ : glassRanges_)
                .add(r.first, r.count, eye.contains(r.bounds.centre, r.bounds.half));
    }
}

void SceneBatch::cullNothing() {
    shadowRanges_.clear();
    opaqueRanges_.clear();
    glassRanges_.clear();
    shadowRanges_.add(0, static_cast<int>(casters_));
    opaqueRanges_.add(0, static_cast<int>(opaque_));
    glassRanges_.add(static_cast<int>(opaque_), static_cast<int>(indexCount_ - opaque_));
}

}  // namespace platform
