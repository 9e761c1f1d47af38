#include "platform/render/gl_shaders.h"

namespace platform::shaders {

// Faces are flat, so light computed at the corners is the face's own light; only the
// shadow and the fog, which vary across a face, are left to the pixels. Software
// drivers run every branch of a pixel shader, so it stays short.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aMaterial;
uniform mat4 uViewProj;
uniform mat4 uSunViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uAmbient;
uniform vec2 uFog;
out float vFog;
out vec3 vAmbient;
out vec3 vSunlit;
out vec3 vSun;
out float vAlpha;
void main() {
    vec3 n = normalize(aNormal);
    vec3 toSun = -uSunDir;
    float ndl = max(dot(n, toSun), 0.0);
    vec3 base = aColor.rgb;
    float material = aMaterial.x * 255.0;
    vec3 sky = mix(uGround, mix(uHorizon, uSkyTop, 0.5), n.y * 0.5 + 0.5);
    vec3 ambient = base * sky * uAmbient;
    vec3 sunlit = base * uSunColor * ndl;
    float alpha = 1.0;
    vec3 toEye = normalize(uEye - aPosition);
    if (material > 1.5 && material < 2.5) {
        ambient = base * 1.15 + vec3(0.05);
        sunlit = vec3(0.0);
    } else if (material > 0.5) {
        vec3 h = normalize(toSun + toEye);
        bool glass = material > 2.5;
        // Powers by squaring: a general power costs a software driver a logarithm and
        // an exponential for every corner.
        float s2 = max(dot(n, h), 0.0);
        s2 *= s2;
        float s8 = s2 * s2;
        s8 *= s8;
        float s16 = s8 * s8;
        float s32 = s16 * s16;
        float specular = (glass ? s32 * s32 : s16 * s8) * (glass ? 0.9 : 0.5) * step(0.0001, ndl);
        float edge = 1.0 - max(dot(n, toEye), 0.0);
        edge *= edge;
        float rim = edge * edge;
        sunlit += uSunColor * specular;
        ambient += uHorizon * rim * 0.25;
        if (glass) alpha = clamp(aColor.a + rim * 0.4, 0.0, 1.0);
    }
    vAmbient = ambient;
    vSunlit = sunlit;
    vAlpha = alpha;
    // The sun's projection is orthographic: no divide, and the map's own 0..1 range
    // is worked out here rather than for every pixel.
    vSun = (uSunViewProj * vec4(aPosition, 1.0)).xyz * 0.5 + 0.5;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
    // Eye depth varies linearly across a face, so it interpolates exactly even over
    // the huge ground triangles; fog by depth rather than by distance. So does the
    // fog's ramp from its start to its end, which leaves the pixel no divide.
    vFog = (gl_Position.w - uFog.x) / (uFog.y - uFog.x);
}
)";

const char* const kMeshFragment = R"(
in float vFog;
in vec3 vAmbient;
in vec3 vSunlit;
in vec3 vSun;
in float vAlpha;
uniform highp sampler2DShadow uShadow;
uniform float uShadowTexel;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float sun = 1.0;
#ifdef SHADOWS
    // Two lookups of the linear-filtered depth map, a texel and a half apart along a
    // diagonal, each comparing four texels: a shadow edge fades over a few texels
    // instead of stepping, at half the price of four lookups. Outside the covered square everything is lit: the map's outermost
    // texels are never drawn into and stay at the far plane, and a lookup beyond the
    // map reads them; past the far plane the depth is held at it.
    float z = min(vSun.z, 1.0) - 0.0008;
    vec2 d = vec2(uShadowTexel * 0.75);
    float lit = texture(uShadow, vec3(vSun.xy - d, z)) + texture(uShadow, vec3(vSun.xy + d, z));
    sun = lit * 0.5;
#endif
    vec3 color = vAmbient + vSunlit * sun;
    float ramp = clamp(vFog, 0.0, 1.0);
    float fog = ramp * ramp * (3.0 - 2.0 * ramp);
    color = mix(color, uFogColor, fog);
    fragColor = vec4(color * vAlpha, vAlpha);
}
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uSunViewProj;
void main() { gl_Position = uSunViewProj * vec4(aPosition, 1.0); }
)";

const char* const kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A grid over the screen at the far plane, built from the vertex id alone, coloured at
// its corners: the gradient is smooth at this density, and only the sky the scene
// leaves open is shaded, by the cheapest pixel shader there is.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform vec2 uGrid;
out vec3 vColor;
void main() {
    int quad = gl_VertexID / 6;
    int corner = gl_VertexID - quad * 6;
    int cols = int(uGrid.x);
    vec2 cell = vec2(float(quad - (quad / cols) * cols), float(quad / cols));
    vec2 offsets[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    vec2 p = (cell + offsets[corner]) / uGrid * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = dir.y;
    vec3 color = up > 0.0 ? mix(uHorizon, uSkyTop, sqrt(clamp(up, 0.0, 1.0)))
                          : mix(uHorizon, uFogColor, clamp(-up * 6.0, 0.0, 1.0));
    float toSun = max(dot(dir, -uSunDir), 0.0);
    color += uSunColor * (pow(toSun, 12.0) * 0.22 + pow(toSun, 120.0) * 0.5);
    vColor = color;
    gl_Position = vec4(p, 0.99999, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSoft;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
out float vSoft;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    vSoft = aSoft;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vSoft;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = vSoft > 0.5 ? smoothstep(1.0, 0.15, d) : 1.0;
    fragColor = vColor * a;
}
)";

const char* const kBlurVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBlurFragment = R"(
in vec2 vUv;
uniform sampler2D uHistory;
uniform vec2 uScale;
uniform float uAmount;
out vec4 fragColor;
void main() {
    // The trace is drawn a touch larger from the centre, so the world streaks outward
    // as it does past a fast car.
    vec2 uv = (vUv - 0.5) * 0.985 + 0.5;
    fragColor = vec4(texture(uHistory, uv * uScale).rgb, uAmount);
}
)";

// Smooths the scene's stepped edges on its way onto the window, in one pass instead of
// drawing every pixel several times. Two lookups half a texel off one diagonal each
// average a 2x2 block, together a 3x3 patch but for two corners; where their
// brightness and the pixel's own differ (an edge) the pixel is blended towards their
// mean, the more the sharper the edge; flat faces and the sky stay as drawn. Lookups at
// offsets fixed per pixel are the cheap kind on a software driver, so the filter
// follows no edge direction, and the pixel itself is fetched unfiltered.
const char* const kEdgeFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.30, 0.59, 0.11)); }
void main() {
    vec3 centre = texelFetch(uScene, ivec2(vUv / uTexel), 0).rgb;
    vec3 ne = texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb;
    vec3 sw = texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb;
    float m = luma(centre), b = luma(ne), c = luma(sw);
    float contrast = max(m, max(b, c)) - min(m, min(b, c));
    vec3 mean = 0.5 * (ne + sw);
    fragColor = vec4(mix(centre, mean, clamp(contrast * 2.0 - 0.05, 0.0, 0.6)), 1.0);
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aFill;
layout(location = 5) in float aW;
layout(location = 6) in float aGlyph;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vFill;
out float vGlyph;
void main() {
    vUv = aUv;
    vGlyph = aGlyph;
    vColor = aColor;
    vLocal = aLocal;
    // A dial's filled part ends on the ray at its amount of a turn, clockwise from
    // twelve o'clock; its direction is the element's own, worked out once here.
    float turn = clamp(aFill.y, 0.0, 1.0) * 6.2831853;
    vFill = vec4(aFill, sin(turn), cos(turn));
    // Scaling by w lets the rasteriser interpolate perspective-correctly.
    gl_Position = vec4((aPosition / uScreen * 2.0 - 1.0) * aW, 0.0, aW);
}
)";

// Software drivers run every branch of a pixel shader, so the fills are plain
// arithmetic: a pixel left out of its fill is drawn fully transparent, which the
// blending leaves as it was.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vFill;
in float vGlyph;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float amount = clamp(vFill.y, 0.0, 1.0);
    float method = vFill.x;
    bool cut = (method > 0.5 && method < 1.5 && vLocal.x > amount) || (method > 1.5 && method < 2.5 && vLocal.y > amount);
    // A dial: the pixel's direction against the ray where the fill ends. Under half a
    // turn only the right half up to the ray is filled; over half a turn only the left
    // half past the ray is left out.
    vec2 d = vLocal - 0.5;
    float side = vFill.z * d.y - vFill.w * d.x;
    bool pastRay = amount <= 0.5 ? (d.x < 0.0 || side < 0.0) : (d.x < 0.0 && side < 0.0);
    cut = cut || (method > 2.5 && pastRay);
    vec4 texel = texture(uAtlas, vUv);
    // A glyph's coverage is one channel of the atlas (red for the regular face, green
    // for the bold), standing for white at that coverage.
    float coverage = vGlyph < 1.5 ? texel.r : texel.g;
    texel = vGlyph > 0.5 ? vec4(coverage) : texel;
    fragColor = cut ? vec4(0.0) : texel * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

}  // namespace platform::shaders
