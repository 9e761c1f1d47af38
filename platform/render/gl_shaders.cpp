#include "platform/render/gl_shaders.h"

namespace platform::shaders {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aMaterial;
uniform mat4 uViewProj;
uniform mat4 uSunViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vSun;
flat out float vMaterial;
void main() {
    vWorld = aPosition;
    vNormal = aNormal;
    vColor = aColor;
    vSun = uSunViewProj * vec4(aPosition, 1.0);
    vMaterial = aMaterial.x * 255.0;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vSun;
flat in float vMaterial;
uniform highp sampler2DShadow uShadow;
uniform float uShadowOn;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;

float sunlight(float ndl) {
    vec3 p = vSun.xyz / vSun.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = mix(0.0025, 0.0006, ndl);
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadow, vec3(p.xy + vec2(float(x), float(y)) * texel * 1.25, p.z - bias));
    lit /= 9.0;
    // Shadows fade out at the edge of the covered square instead of ending in a line.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    return mix(1.0, lit, clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0));
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toSun = -uSunDir;
    float ndl = max(dot(n, toSun), 0.0);
    float sun = ndl > 0.0 && uShadowOn > 0.5 ? sunlight(ndl) : 1.0;
    vec3 sky = mix(uGround, mix(uHorizon, uSkyTop, 0.5), n.y * 0.5 + 0.5);
    vec3 base = vColor.rgb;
    vec3 color = base * (sky * uAmbient + uSunColor * ndl * sun);
    float alpha = 1.0;
    vec3 toEye = normalize(uEye - vWorld);
    if (vMaterial > 1.5 && vMaterial < 2.5) {
        color = base * 1.15 + vec3(0.05);
    } else if (vMaterial > 0.5) {
        vec3 h = normalize(toSun + toEye);
        float shine = vMaterial > 2.5 ? 96.0 : 40.0;
        float spec = pow(max(dot(n, h), 0.0), shine) * sun * (vMaterial > 2.5 ? 0.9 : 0.45);
        float rim = pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
        color += uSunColor * spec + uHorizon * rim * 0.25;
        if (vMaterial > 2.5) alpha = clamp(vColor.a + rim * 0.4, 0.0, 1.0);
    }
    float fog = smoothstep(uFog.x, uFog.y, length(vWorld - uEye));
    color = mix(color, uFogColor, fog);
    fragColor = vec4(color * alpha, alpha);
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

// One triangle that covers the screen, from the vertex id alone.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = dir.y;
    vec3 color = up > 0.0 ? mix(uHorizon, uSkyTop, pow(clamp(up, 0.0, 1.0), 0.55))
                          : mix(uHorizon, uFogColor, clamp(-up * 6.0, 0.0, 1.0));
    float toSun = max(dot(dir, -uSunDir), 0.0);
    color += uSunColor * (pow(toSun, 900.0) * 1.2 + pow(toSun, 24.0) * 0.18);
    fragColor = vec4(color, 1.0);
}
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

const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vFill;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vFill;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float amount = clamp(vFill.y, 0.0, 1.0);
    if (vFill.x > 0.5 && vFill.x < 1.5 && vLocal.x > amount) discard;
    if (vFill.x > 1.5 && vFill.x < 2.5 && vLocal.y > amount) discard;
    if (vFill.x > 2.5) {
        // Clockwise from twelve o'clock, like a dial.
        vec2 d = vLocal - 0.5;
        float turn = atan(d.x, d.y) / 6.2831853;
        if (turn < 0.0) turn += 1.0;
        if (turn > amount) discard;
    }
    vec4 texel = texture(uAtlas, vUv);
    fragColor = texel * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

}  // namespace platform::shaders
