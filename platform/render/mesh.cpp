/*
 * Builds triangle meshes from named primitives, alone or merged from placed pieces, and reads and
 * registers the fields that describe them. The shape helpers append loose triangles centred on the
 * origin, from half sizes, and leave the normals empty. makePrimitive and mergePieces fill those
 * in last with recomputeNormals, so positions and indices must be complete by then.
 * MeshFilter::mesh builds on first use and keeps the result.
 */
#include "platform/render/mesh.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/core/field_codec.h"

namespace platform {

// Sums the cross products of the triangles at each vertex, so larger triangles weigh more where a
// vertex is shared. Every index must be below the position count. The version is left alone, so
// code that moves vertices must also call touch().
void MeshData::recomputeNormals() {
    normals.assign(positions.size(), Vec3(0));
    // Adding 2 to i, rather than subtracting from the unsigned size, keeps an empty list from
    // wrapping round; one or two leftover indices are ignored.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        for (std::size_t k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex with no triangle, or only triangles of no area, would divide by zero, so it
        // points up.
        n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    }
}

namespace {

// Adds a flat triangle; winding is clockwise seen from outside in the left-handed
// world, which the renderer treats as front-facing.
void tri(MeshData& m, Vec3 a, Vec3 b, Vec3 c) {
    // Taken before the insert, so it is the index of the first new vertex.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}
void quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(m, a, b, c);
    tri(m, a, c, d);
}

// A box face cut into n x n quads: corner a, edges along u and v.
void grid(MeshData& m, Vec3 a, Vec3 u, Vec3 v, int n) {
    const float step = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Vec3 p = a + u * (step * static_cast<float>(i)) + v * (step * static_cast<float>(j));
            // The face looks along v cross u, so the signs of u and v passed in decide which side
            // is the front.
            quad(m, p, p + v * step, p + (u + v) * step, p + u * step);
        }
}

void box(MeshData& m, Vec3 h, int n) {
    // Cuts of 1 or less take the eight-corner path below. A cut box has 36 * n * n vertices: 144
    // for n = 2, against 36 uncut.
    if (n > 1) {
        const Vec3 x(2 * h.x, 0, 0), y(0, 2 * h.y, 0), z(0, 0, 2 * h.z);
        grid(m, {-h.x, -h.y, -h.z}, x, y, n);  // back (-z)
        grid(m, {h.x, -h.y, h.z}, -x, y, n);   // front (+z)
        grid(m, {-h.x, -h.y, h.z}, -z, y, n);  // left (-x)
        grid(m, {h.x, -h.y, -h.z}, z, y, n);   // right (+x)
        grid(m, {-h.x, h.y, -h.z}, x, z, n);   // top (+y)
        grid(m, {-h.x, -h.y, h.z}, x, -z, n);  // bottom (-y)
        return;
    }
    const Vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    quad(m, p[0], p[3], p[2], p[1]);  // back (-z)
    quad(m, p[5], p[6], p[7], p[4]);  // front (+z)
    quad(m, p[4], p[7], p[3], p[0]);  // left (-x)
    quad(m, p[1], p[2], p[6], p[5]);  // right (+x)
    quad(m, p[3], p[7], p[6], p[2]);  // top (+y)
    quad(m, p[0], p[1], p[5], p[4]);  // bottom (-y)
}

void cylinder(MeshData& m, Vec3 h, int n) {
    // Axis along y.
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = 2 * std::numbers::pi_v<float> * static_cast<float>(i + 1) / static_cast<float>(n);
        const Vec3 b0(std::cos(a0) * h.x, -h.y, std::sin(a0) * h.z), b1(std::cos(a1) * h.x, -h.y, std::sin(a1) * h.z);
        const Vec3 t0(b0.x, h.y, b0.z), t1(b1.x, h.y, b1.z);
        // Each side adds 12 vertices, six here and three for each cap, so 16 sides give 192.
        quad(m, b0, t0, t1, b1);
        tri(m, Vec3(0, h.y, 0), t1, t0);
        tri(m, Vec3(0, -h.y, 0), b0, b1);
    }
}

void sphere(MeshData& m, Vec3 h, int n) {
    // Half as many rings as segments, but at least 3, so that a band of quads lies between the two
    // polar caps: n = 16 gives 8 rings, n = 4 gives 3.
    const int rings = std::max(3, n / 2);
    auto at = [&](int ring, int seg) {
        const float theta = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * std::numbers::pi_v<float> * static_cast<float>(seg) / static_cast<float>(n);
        return Vec3(std::sin(theta) * std::cos(phi) * h.x, std::cos(theta) * h.y,
                    std::sin(theta) * std::sin(phi) * h.z);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < n; ++s) {
            const Vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // At the poles one edge of the quad shrinks to a point, so a single triangle is added
            // instead of one with no area.
            if (r == 0)
                tri(m, a, c, d);
            else if (r == rings - 1)
                tri(m, a, b, d);
            else
                quad(m, a, b, c, d);
        }
}

void wedge(MeshData& m, Vec3 h) {
    // Low edge at -z on the ground, high edge at +z: a ramp taken driving forward.
    const Vec3 b0(-h.x, -h.y, -h.z), b1(h.x, -h.y, -h.z), b2(h.x, -h.y, h.z), b3(-h.x, -h.y, h.z);
    const Vec3 t2(h.x, h.y, h.z), t3(-h.x, h.y, h.z);
    quad(m, b0, t3, t2, b1);  // slope
    quad(m, b2, t2, t3, b3);  // back wall (+z)
    tri(m, b0, b3, t3);       // left side
    tri(m, b1, t2, b2);       // right side
    quad(m, b0, b1, b2, b3);  // bottom
}

// The height is ignored, and the single quad faces up only.
void plane(MeshData& m, Vec3 h) { quad(m, {-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}); }

}  // namespace

// Must list the same names as makePrimitive, since the piece reader relies on it to turn away
// names that would build nothing.
bool isKnownPrimitive(const std::string& p) {
    return p == "box" || p == "cylinder" || p == "sphere" || p == "wedge" || p == "plane";
}

std::shared_ptr<MeshData> makePrimitive(const std::string& primitive, const Vec3& size, int segments) {
    auto m = std::make_shared<MeshData>();
    const Vec3 h = size * 0.5f;
    if (primitive == "box")
        box(*m, h, segments);
    else if (primitive == "cylinder")
        cylinder(*m, h, std::max(3, segments));
    else if (primitive == "sphere")
        sphere(*m, h, std::max(4, segments));
    else if (primitive == "wedge")
        wedge(*m, h);
    else if (primitive == "plane")
        plane(*m, h);
    else
        return nullptr;
    m->recomputeNormals();
    return m;
}

std::shared_ptr<MeshData> mergePieces(const std::vector<MeshPiece>& pieces, int segments) {
    auto merged = std::make_shared<MeshData>();
    for (const MeshPiece& piece : pieces) {
        // For a box the count means cuts, not sides: 10 would give 3600 vertices where 36 do.
        auto one = makePrimitive(piece.primitive, piece.size, piece.primitive == "box" ? 1 : segments);
        if (!one) return nullptr;
        const Quat rotation = quatFromEuler(piece.rotation);
        const auto base = static_cast<std::uint32_t>(merged->positions.size());
        for (const Vec3& p : one->positions) merged->positions.push_back(piece.position + rotation * p);
        // Each piece counts its vertices from 0, so after one box the next piece's index 0 becomes
        // 36.
        for (std::uint32_t i : one->indices) merged->indices.push_back(base + i);
    }
    // The normals of the single pieces are dropped and worked out again from the turned positions.
    merged->recomputeNormals();
    return merged;
}

void FieldCodec<MeshPiece>::read(MeshPiece& out, const nlohmann::json& v, FieldReader& r) {
    if (!v.is_object()) return r.fail("a piece {\"primitive\", \"position\", \"rotation\", \"size\"}");
    if (v.contains("primitive")) {
        if (!v["primitive"].is_string() || !isKnownPrimitive(v["primitive"].get<std::string>()))
            return r.fail("a piece whose primitive is box, cylinder, sphere, wedge or plane");
        out.primitive = v["primitive"].get<std::string>();
    }
    // Absent keys keep the value already in the piece. The primitive is stored before these are
    // checked, so a failed read can leave the piece partly changed.
    for (auto [key, target] : {std::pair{"position", &out.position}, {"rotation", &out.rotation}, {"size", &out.size}})
        if (v.contains(key) && !detail::readFloats(v[key], &(*target)[0], 3))
            return r.fail(std::string("a piece whose ") + key + " is three finite numbers");
}

void MeshFilter::describe(ClassBuilder<MeshFilter>& c) {
    c.field("primitive", &MeshFilter::primitive)
        .field("size", &MeshFilter::size)
        .field("segments", &MeshFilter::segments)
        .field("pieces", &MeshFilter::pieces)
        .field("color", &MeshFilter::color)
        .field("material", &MeshFilter::material)
        .field("castShadows", &MeshFilter::castShadows)
        .field("visible", &MeshFilter::visible)
        .check([](const MeshFilter& m) -> std::string {
            // 0 is allowed because it selects the primitive's own count; at 64 a box already has
            // 147456 vertices.
            return m.segments >= 0 && m.segments <= 64 ? "" : "segments from 0 to 64";
        });
}

// Once a mesh is held, later changes to the size, primitive or pieces do not reach it; setMesh
// with null makes the next call build afresh.
MeshData& MeshFilter::mesh() {
    if (!mesh_ && !pieces.empty()) mesh_ = mergePieces(pieces);
    if (!mesh_) {
        const int cuts = segments > 0 ? segments : primitive == "box" ? 1 : 16;
        mesh_ = makePrimitive(primitive, size, cuts);
        if (!mesh_) mesh_ = makePrimitive("box", size);
    }
    return *mesh_;
}

}  // namespace platform
