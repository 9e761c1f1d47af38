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
}  // namespace

void SceneBatch::bake(Entry& e, MeshFilter& filter) {
    const MeshData& mesh = filter.mesh();
    e.baked.clear();
    e.baked.reserve(mesh.indices.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(e.world)));
    // A mirrored object (one negative scale) turns its triangles inside out.
    const bool mirrored = glm::determinant(glm::mat3(e.world)) < 0;
    MeshVertex v;
    std::memcpy(v.color, e.color, 4);
    v.material[0] = static_cast<std::uint8_t>(e.material);
    v.material[1] = v.material[2] = v.material[3] = 0;
    const std::size_t count = mesh.indices.size() - mesh.indices.size() % 3;
    for (std::size_t i = 0; i < count; i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t idx = mesh.indices[i + (mirrored ? 2 - k : k)];
            if (idx >= mesh.positions.size()) break;
            v.position = Vec3(e.world * Vec4(mesh.positions[idx], 1));
            const Vec3 n = idx < mesh.normals.size() ? normalMatrix * mesh.normals[idx] : Vec3(0, 1, 0);
            const float len = glm::length(n);
            v.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
            e.baked.push_back(v);
        }
    }
    e.baked.resize(e.baked.size() - e.baked.size() % 3);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const MeshVertex& b : e.baked) {
        lo = glm::min(lo, b.position);
        hi = glm::max(hi, b.position);
    }
    e.extent = e.baked.empty() ? 0 : std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

bool SceneBatch::update(const Engine& engine) {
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
    vertices_.clear();
    auto append = [&](auto&& wanted) {
        for (const MeshFilter* f : drawOrder) {
            const Entry& e = entries_[f];
            if (wanted(e)) vertices_.insert(vertices_.end(), e.baked.begin(), e.baked.end());
        }
    };
    append([](const Entry& e) { return e.material != Material::Glass && e.casts; });
    casters_ = vertices_.size();
    append([](const Entry& e) { return e.material != Material::Glass && !e.casts; });
    opaque_ = vertices_.size();
    append([](const Entry& e) { return e.material == Material::Glass; });
    return true;
}

}  // namespace platform
