#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

#include "platform/core/engine.h"
#include "platform/effects/motion_blur.h"
#include "platform/effects/particle_emitter.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/lighting.h"
#include "platform/render/render_members.h"
#include "platform/render/render_view.h"
#include "platform/render/scene_batch.h"
#include "platform/render/ui_atlas.h"
#include "platform/render/ui_draw_list.h"

namespace platform {

namespace {

struct ParticleVertex {
    Vec3 position;
    Vec2 corner;
    Vec4 color;  // premultiplied; additive glow has alpha 0
    float soft;
};

// A vertex array with one buffer that grows as needed, and an index buffer for the
// arrays that draw by indices.
struct GlStream {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizeiptr capacity = 0, indexCapacity = 0;

    void create() {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
    }
    void destroy() {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ebo) glDeleteBuffers(1, &ebo);
        if (vao) glDeleteVertexArrays(1, &vao);
        vao = vbo = ebo = 0;
    }
    void upload(const void* data, GLsizeiptr bytes, GLenum usage) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (bytes > capacity) {
            capacity = std::max<GLsizeiptr>(bytes, capacity * 3 / 2);
            glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, usage);
        }
        // Orphaning keeps the driver from waiting on last frame's draw.
        else if (usage == GL_STREAM_DRAW)
            glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, usage);
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
    }
    // Room for `bytes` at least, keeping what is there only while it fits.
    void reserve(GLsizeiptr bytes, GLenum usage) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (bytes <= capacity) return;
        capacity = std::max<GLsizeiptr>(bytes, capacity * 3 / 2);
        glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, usage);
    }
    // Rewrites part of what was uploaded, in place.
    void rewrite(GLintptr offset, const void* data, GLsizeiptr bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
    }
    // The same for the index buffer, which belongs to the vertex array: it is bound
    // with the array, never alone.
    void reserveIndices(GLsizeiptr bytes, GLenum usage) {
        glBindVertexArray(vao);
        if (!ebo) {
            glGenBuffers(1, &ebo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        }
        if (bytes <= indexCapacity) return;
        indexCapacity = std::max<GLsizeiptr>(bytes, indexCapacity * 3 / 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCapacity, nullptr, usage);
    }
    void rewriteIndices(GLintptr offset, const void* data, GLsizeiptr bytes) {
        glBindVertexArray(vao);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, offset, bytes, data);
    }
};

void attrib(GLuint index, GLint count, GLenum type, GLboolean normalized, GLsizei stride, std::size_t offset) {
    glEnableVertexAttribArray(index);
    // GL names a place in the bound buffer by a pointer.
    glVertexAttribPointer(index, count, type, normalized, stride,
                          reinterpret_cast<const void*>(offset));  // NOLINT(performance-no-int-to-ptr)
}

void setColor(GLint location, const Color& c, float scale = 1) {
    glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}

}  // namespace

struct GlRenderer::State {
    const Log* log = nullptr;
    GlProgram meshLit, meshShadowed, shadow, sky, particles, blur, edges, ui;
    GlStream meshStream, particleStream, uiStream;
    GLuint emptyVao = 0;
    // Two sun depth maps on software drivers: each frame draws one and reads the one
    // drawn the frame before, so the pixel threads never wait for a map just drawn.
    // The price is a shadow one frame old; hardware drivers keep one map and no lag.
    struct ShadowMap {
        GLuint fbo = 0, tex = 0;
        Mat4 viewProj{1.0f};
        bool drawn = false;
    };
    ShadowMap shadowMaps[2];
    bool pipelinedShadows = false;
    int nextShadow = 0;
    int shadowSize = 2048;
    GLuint atlasTex = 0;
    GLuint historyTex = 0;
    // The scene drawn into our own target: smaller than the window before it is
    // stretched onto it, or before the edge filter lays it onto the window.
    GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
    int frameW = 0, frameH = 0;
    // The scene's edges are smoothed either by drawing it into a multisampled target
    // that is resolved onto the scene's own target before the blur and the UI, or by
    // the edge filter on the way onto the window. Software drivers pay for samples as
    // much as for the scene itself whatever their number, and the filter costs one
    // full-screen pass, so there the filter is the renderer's own choice.
    int samples = 1, maxSamples = 1;
    bool filterEdges = false;
    bool smoothing = true;  // off while frames run late
    // A window without a depth buffer as fine as our own target's gets the scene
    // through our target even at full size and unfiltered.
    bool windowDepth = true;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int msaaW = 0, msaaH = 0, msaaSamples = 0;
    int historyW = 0, historyH = 0;
    bool historyValid = false;
    SceneBatch batch;
    FontAtlas fonts;
    UiAtlas atlas;
    UiDrawList uiList;
    std::vector<ParticleVertex> particleVerts;
    int width = 0, height = 0;
    // The 3D scene may be drawn smaller than the window and stretched; the UI never is.
    float sceneScale = 1;
    int sceneW = 0, sceneH = 0;
    int drawCalls = 0;
    // Software drivers queue frames without bound; two in flight keep the picture
    // close to the input and the frame times even.
    static constexpr int kFramesInFlight = 2;
    GLsync inFlight[kFramesInFlight] = {};
    int frameSlot = 0;

    // On a window the driver's swap waits until the frame is drawn to the last pixel.
    // With a presenter (the window's swap) a finished frame may be shown at the start
    // of the next one's drawing instead, so the next update runs while the driver
    // finishes it.
    std::function<void()> presenter;
    bool unshown = false;
    void show() {
        if (!unshown) return;
        unshown = false;
        if (presenter) presenter();
    }

    void draw(GLenum mode, GLint first, GLsizei count) {
        if (count <= 0) return;
        glDrawArrays(mode, first, count);
        ++drawCalls;
    }
    // The scene batch's runs that survived culling, ranges of its index list, in one
    // call where the driver takes several ranges at once.
    bool multiDraw = false;
    bool cullUnseen = true;
    std::vector<const void*> rangeOffsets;
    void draw(GLenum mode, const DrawRanges& ranges) {
        if (ranges.empty()) return;
        // GL names a place in the bound index buffer by a pointer.
        auto offset = [](int first) {
            return reinterpret_cast<const void*>(  // NOLINT(performance-no-int-to-ptr)
                static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t));
        };
        if (ranges.first.size() == 1 || !multiDraw) {
            for (std::size_t i = 0; i < ranges.first.size(); ++i) {
                glDrawElements(mode, ranges.count[i], GL_UNSIGNED_INT, offset(ranges.first[i]));
                ++drawCalls;
            }
            return;
        }
        rangeOffsets.clear();
        for (int first : ranges.first) rangeOffsets.push_back(offset(first));
        glMultiDrawElements(mode, ranges.count.data(), GL_UNSIGNED_INT, rangeOffsets.data(),
                            static_cast<GLsizei>(ranges.first.size()));
        ++drawCalls;
    }

    ~State() {
        for (GLsync& f : inFlight)
            if (f) glDeleteSync(f);
        meshStream.destroy();
        particleStream.destroy();
        uiStream.destroy();
        if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
        for (ShadowMap& m : shadowMaps) {
            if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
            if (m.tex) glDeleteTextures(1, &m.tex);
        }
        if (atlasTex) glDeleteTextures(1, &atlasTex);
        if (historyTex) glDeleteTextures(1, &historyTex);
        if (frameFbo) glDeleteFramebuffers(1, &frameFbo);
        if (frameColor) glDeleteTextures(1, &frameColor);
        if (frameDepth) glDeleteRenderbuffers(1, &frameDepth);
        if (msaaFbo) glDeleteFramebuffers(1, &msaaFbo);
        if (msaaColor) glDeleteRenderbuffers(1, &msaaColor);
        if (msaaDepth) glDeleteRenderbuffers(1, &msaaDepth);
    }

    void ensureMultisampleTarget() {
        if (msaaFbo && msaaW == sceneW && msaaH == sceneH && msaaSamples == samples) return;
        if (!msaaFbo) {
            glGenFramebuffers(1, &msaaFbo);
            glGenRenderbuffers(1, &msaaColor);
            glGenRenderbuffers(1, &msaaDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A driver that offers samples but cannot draw into them: no smoothing.
            if (log) log->warn("renderer: no multisampled target here; edges are not smoothed");
            samples = 1;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        msaaW = sceneW;
        msaaH = sceneH;
        msaaSamples = samples;
    }

    void ensureFrameTarget() {
        if (frameFbo && frameW == sceneW && frameH == sceneH) return;
        if (!frameFbo) {
            glGenFramebuffers(1, &frameFbo);
            glGenTextures(1, &frameColor);
            glGenRenderbuffers(1, &frameDepth);
        }
        // A texture, so the edge filter can read it.
        glBindTexture(GL_TEXTURE_2D, frameColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneW, sceneH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, frameDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, frameDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        frameW = sceneW;
        frameH = sceneH;
    }
};

std::unique_ptr<GlRenderer> GlRenderer::create(const GlRendererSetup& setup, std::string& error) {
    const int version = epoxy_gl_version();
    const bool desktop = epoxy_is_desktop_gl();
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        error = desktop ? "the renderer needs OpenGL 3.3" : "the renderer needs OpenGL ES 3.0";
        return nullptr;
    }
    auto s = std::make_unique<State>();
    s->log = setup.log;
    s->sceneScale = std::clamp(setup.sceneScale, 0.25f, 1.0f);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    GLint depthKind = GL_NONE, depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthKind);
    if (depthKind != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
    s->windowDepth = depthKind != GL_NONE && depthBits >= 24;
    // A driver that cannot answer leaves an error behind; the scene then takes our target.
    while (glGetError() != GL_NO_ERROR) {
    }
    s->maxSamples = std::max(1, static_cast<int>(maxSamples));
    const char* driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string driverName = driver ? driver : "";
    const bool software = driverName.find("llvmpipe") != std::string::npos ||
                          driverName.find("softpipe") != std::string::npos ||
                          driverName.find("SwiftShader") != std::string::npos;
    if (setup.antialiasSamples == GlRendererSetup::kRendererChoosesSmoothing) {
        s->filterEdges = software;
        s->samples = software ? 1 : std::min(4, s->maxSamples);
    } else {
        s->filterEdges = false;
        s->samples = std::clamp(setup.antialiasSamples, 1, s->maxSamples);
    }
    if (!s->meshLit.build("scene", shaders::kMeshVertex, shaders::kMeshFragment, error) ||
        !s->meshShadowed.build("shadowed scene", shaders::kMeshVertex, shaders::kMeshFragment, error,
                               "#define SHADOWS\n") ||
        !s->shadow.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error) ||
        !s->sky.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
        !s->particles.build("particle", shaders::kParticleVertex, shaders::kParticleFragment, error) ||
        !s->blur.build("motion blur", shaders::kBlurVertex, shaders::kBlurFragment, error) ||
        !s->edges.build("edge filter", shaders::kBlurVertex, shaders::kEdgeFragment, error) ||
        !s->ui.build("UI", shaders::kUiVertex, shaders::kUiFragment, error))
        return nullptr;
    // Every program is built: the shading language's compiler (Mesa keeps its built-in
    // functions, megabytes of them) is not needed again, and what it frees goes to the
    // targets and textures made next instead of growing the heap.
    if (!desktop || version >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) glReleaseShaderCompiler();

    s->cullUnseen = setup.cullUnseen;
    s->multiDraw = desktop || epoxy_has_gl_extension("GL_EXT_multi_draw_arrays");
    s->meshStream.create();
    glBindVertexArray(s->meshStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s->meshStream.vbo);
    attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, position));
    attrib(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), offsetof(MeshVertex, color));
    attrib(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), offsetof(MeshVertex, material));

    s->particleStream.create();
    glBindVertexArray(s->particleStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s->particleStream.vbo);
    attrib(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offsetof(ParticleVertex, position));
    attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offsetof(ParticleVertex, corner));
    attrib(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offsetof(ParticleVertex, color));
    attrib(3, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), offsetof(ParticleVertex, soft));

    s->uiStream.create();
    glBindVertexArray(s->uiStream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s->uiStream.vbo);
    attrib(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, position));
    attrib(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, uv));
    attrib(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, color));
    attrib(3, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, local));
    attrib(4, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, fill));
    attrib(5, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, w));
    attrib(6, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), offsetof(UiVertex, glyph));
    glGenVertexArrays(1, &s->emptyVao);
    glBindVertexArray(0);

    // The sun's depth map, compared in the shader for soft-edged shadows.
    s->shadowSize = std::clamp(setup.shadowMapSize, 256, 4096);
    s->pipelinedShadows = software;
    for (auto& map : s->shadowMaps) {
        glGenTextures(1, &map.tex);
        glBindTexture(GL_TEXTURE_2D, map.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, s->shadowSize, s->shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &map.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.tex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            error = "the shadow map cannot be drawn into on this driver";
            return nullptr;
        }
    }

    // Fonts and pictures: the UI's one texture.
    std::string fontError;
    if (!s->fonts.load(setup.regularFont, setup.boldFont, fontError) && setup.log)
        setup.log->warn("{}; texts are not drawn", fontError);
    std::vector<std::string> overflow;
    if (setup.cacheDir.empty()) {
        s->atlas.build(s->fonts, setup.pictures, &overflow);
    } else {
        std::string problem;
        s->atlas.buildCached(s->fonts, setup.pictures, setup.cacheDir, setup.cacheSalt, &overflow, &problem);
        if (!problem.empty() && setup.log) setup.log->info("{}", problem);
    }
    if (setup.log)
        for (const auto& name : overflow)
            setup.log->warn("picture \"{}\" does not fit the UI atlas; it draws as its colour", name);
    glGenTextures(1, &s->atlasTex);
    glBindTexture(GL_TEXTURE_2D, s->atlasTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->atlas.width(), s->atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 s->atlas.pixels().data());
    // The driver keeps its own copy; ours is not read again.
    s->atlas.releasePixels();
    s->fonts.releaseBitmaps();
    // Plain linear filtering: mipmapped lookups cost software drivers dearly, and the
    // UI is drawn near its baked size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(s)));
}

GlRenderer::GlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}

int GlRenderer::antialiasSamples() const { return s_->smoothing ? s_->samples : 1; }
bool GlRenderer::filtersEdges() const { return s_->smoothing && s_->filterEdges; }
bool GlRenderer::smoothing() const { return s_->smoothing && (s_->filterEdges || s_->samples > 1); }
void GlRenderer::setSmoothing(bool on) { s_->smoothing = on; }
void GlRenderer::setPresenter(std::function<void()> present) { s_->presenter = std::move(present); }
void GlRenderer::showFrame() { s_->show(); }
bool GlRenderer::frameUnshown() const { return s_->unshown; }

float GlRenderer::sceneScale() const { return s_->sceneScale; }
void GlRenderer::setSceneScale(float scale) { s_->sceneScale = std::clamp(scale, 0.25f, 1.0f); }
GlRenderer::~GlRenderer() = default;

void GlRenderer::onDraw(Engine& engine) {
    State& s = *s_;
    s.drawCalls = 0;
    if (GLsync& oldest = s.inFlight[s.frameSlot]) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(oldest);
        oldest = nullptr;
    }
    s.width = std::max(1, engine.app().screenWidth());
    s.height = std::max(1, engine.app().screenHeight());
    s.sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.width) * s.sceneScale)));
    s.sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(s.height) * s.sceneScale)));

    static const SceneLighting kDefaultLighting;
    static const RenderMembers kNoMembers;
    const RenderMembers* members = RenderMembers::of(engine);
    if (!members) members = &kNoMembers;
    const SceneLighting* light = members->lightings().firstRunning();
    if (!light) light = &kDefaultLighting;
    const Vec3 sunDir = glm::normalize(light->sunDirection());
    const float sunScale = light->sunIntensity;

    Camera* camera = findMainCamera(engine);
    const float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    Vec3 eye(0, 2, -10);
    Quat eyeRot(1, 0, 0, 0);
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (camera) {
        eye = camera->transform().position();
        eyeRot = camera->transform().rotation();
        fov = camera->fieldOfView;
        nearClip = camera->nearClip;
        farClip = camera->farClip;
    }
    const Mat4 viewProj = glPerspective(fov, aspect, nearClip, farClip) * glViewMatrix(eye, eyeRot);
    // The shadowed square sits ahead of the eye, where the player looks.
    const Vec3 eyeForward = eyeRot * kForward;
    const Vec3 focus =
        eye + glm::normalize(Vec3(eyeForward.x, 0, eyeForward.z) + Vec3(0, 0, 1e-4f)) * light->shadowDistance * 0.6f;
    const Mat4 sunViewProj = sunViewProjection(sunDir, focus, light->shadowDistance, s.shadowSize);

    // The scene batch: uploaded whole when a length changed, otherwise only what
    // moved is written over its old place, a mesh at a time straight from its own
    // baked stretches; then what neither the eye nor the sun's map can see is left out.
    if (s.batch.update(engine)) {
        if (s.batch.relaid()) {
            s.meshStream.reserve(static_cast<GLsizeiptr>(s.batch.size() * sizeof(MeshVertex)), GL_DYNAMIC_DRAW);
            s.meshStream.reserveIndices(static_cast<GLsizeiptr>(s.batch.indexCount() * sizeof(std::uint32_t)),
                                        GL_DYNAMIC_DRAW);
        }
        s.batch.forEachChanged([&](std::size_t first, const MeshVertex* v, std::size_t count, std::size_t firstIndex,
                                   const std::uint32_t* indices, std::size_t indexCount) {
            if (count > 0)
                s.meshStream.rewrite(static_cast<GLintptr>(first * sizeof(MeshVertex)), v,
                                     static_cast<GLsizeiptr>(count * sizeof(MeshVertex)));
            if (indexCount > 0)
                s.meshStream.rewriteIndices(static_cast<GLintptr>(firstIndex * sizeof(std::uint32_t)), indices,
                                            static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)));
        });
    }
    if (s.cullUnseen)
        s.batch.cull(viewProj, sunViewProj);
    else
        s.batch.cullNothing();
    const auto casters = static_cast<GLsizei>(s.batch.shadowCasters());
    const auto total = static_cast<GLsizei>(s.batch.indexCount());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our front faces wind clockwise on screen (left-handed world).
    glFrontFace(GL_CW);

    const bool shadows = light->shadows && casters > 0;
    State::ShadowMap* sampled = nullptr;
    if (shadows) {
        State::ShadowMap& target = s.shadowMaps[s.nextShadow];
        State::ShadowMap& previous = s.shadowMaps[s.nextShadow ^ 1];
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, s.shadowSize, s.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        // The outermost texels stay at the far plane, so lookups outside the map
        // (clamped to its edge) find nothing in the sun's way.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, s.shadowSize - 2, s.shadowSize - 2);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        s.shadow.use();
        glUniformMatrix4fv(s.shadow.uniform("uSunViewProj"), 1, GL_FALSE, &sunViewProj[0][0]);
        glBindVertexArray(s.meshStream.vao);
        s.draw(GL_TRIANGLES, s.batch.shadowRanges());
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        target.viewProj = sunViewProj;
        target.drawn = true;
        sampled = s.pipelinedShadows && previous.drawn ? &previous : &target;
        if (s.pipelinedShadows) s.nextShadow ^= 1;
    }
    // The last frame, if still unshown, goes up now: this frame's update is done and
    // its sun's map on its way.
    s.show();

    // At full size and unfiltered the scene goes straight to a window with a depth
    // buffer; otherwise into our own target that is stretched, filtered or copied onto
    // the window afterwards.
    const bool scaled = s.sceneW != s.width || s.sceneH != s.height;
    const bool filtered = s.smoothing && s.filterEdges;
    const bool ownTarget = scaled || filtered || !s.windowDepth;
    if (ownTarget) s.ensureFrameTarget();
    const GLuint sceneTarget = ownTarget ? s.frameFbo : 0;
    const bool multisampled = s.smoothing && s.samples > 1;
    if (multisampled) s.ensureMultisampleTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, multisampled ? s.msaaFbo : sceneTarget);
    glViewport(0, 0, s.sceneW, s.sceneH);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);

    // The scene.
    const GlProgram& mesh = shadows ? s.meshShadowed : s.meshLit;
    mesh.use();
    glUniformMatrix4fv(mesh.uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    const Mat4& shadowViewProj = sampled ? sampled->viewProj : sunViewProj;
    glUniformMatrix4fv(mesh.uniform("uSunViewProj"), 1, GL_FALSE, &shadowViewProj[0][0]);
    glUniform3f(mesh.uniform("uEye"), eye.x, eye.y, eye.z);
    glUniform3f(mesh.uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    setColor(mesh.uniform("uSunColor"), light->sunColor, sunScale);
    setColor(mesh.uniform("uSkyTop"), light->skyTop);
    setColor(mesh.uniform("uHorizon"), light->skyHorizon);
    setColor(mesh.uniform("uGround"), light->ground);
    glUniform1f(mesh.uniform("uAmbient"), light->ambient);
    setColor(mesh.uniform("uFogColor"), light->fogColor);
    glUniform2f(mesh.uniform("uFog"), light->fogStart, std::max(light->fogEnd, light->fogStart + 0.01f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sampled ? sampled->tex : s.shadowMaps[0].tex);
    glUniform1i(mesh.uniform("uShadow"), 0);
    glUniform1f(mesh.uniform("uShadowTexel"), 1.0f / static_cast<float>(s.shadowSize));
    glBindVertexArray(s.meshStream.vao);
    s.draw(GL_TRIANGLES, s.batch.opaqueRanges());
    // The sky where the scene left the view open; full-screen passes wind either way.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    s.sky.use();
    const Mat4 invViewProj = glm::inverse(viewProj);
    glUniformMatrix4fv(s.sky.uniform("uInvViewProj"), 1, GL_FALSE, &invViewProj[0][0]);
    glUniform3f(s.sky.uniform("uEye"), eye.x, eye.y, eye.z);
    glUniform3f(s.sky.uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    setColor(s.sky.uniform("uSunColor"), light->sunColor, sunScale);
    setColor(s.sky.uniform("uSkyTop"), light->skyTop);
    setColor(s.sky.uniform("uHorizon"), light->skyHorizon);
    setColor(s.sky.uniform("uFogColor"), light->fogColor);
    constexpr int kSkyColumns = 32, kSkyRows = 20;
    glUniform2f(s.sky.uniform("uGrid"), kSkyColumns, kSkyRows);
    glBindVertexArray(s.emptyVao);
    s.draw(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);

    glBindVertexArray(s.meshStream.vao);
    mesh.use();
    if (!s.batch.glassRanges().empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        s.draw(GL_TRIANGLES, s.batch.glassRanges());
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Particles: camera-facing quads, glow and plain in one premultiplied pass.
    s.particleVerts.clear();
    const Vec3 right = eyeRot * kRight, up = eyeRot * kUp;
    int particleCount = 0;
    for (ParticleEmitter* emitter : members->emitters()) {
        if (!emitter->isActiveAndEnabled() || emitter->particles().empty()) continue;
        const Mat4 toWorld = emitter->simulationToWorld();
        const float soft = emitter->soft ? 1.0f : 0.0f;
        for (const Particle& p : emitter->particles()) {
            const Vec3 centre = Vec3(toWorld * Vec4(p.position, 1));
            const float a = std::clamp(p.color.a, 0.0f, 1.0f);
            const Vec4 col(p.color.r * a, p.color.g * a, p.color.b * a, emitter->additive ? 0.0f : a);
            const float h = p.size * 0.5f;
            // Hard squares tumble; soft puffs need no turn.
            const float turn = emitter->soft ? 0.0f : p.spin * p.age;
            const Vec3 ax = (right * std::cos(turn) + up * std::sin(turn)) * h;
            const Vec3 ay = (up * std::cos(turn) - right * std::sin(turn)) * h;
            const ParticleVertex bl{centre - ax - ay, {-1, -1}, col, soft}, tl{centre - ax + ay, {-1, 1}, col, soft};
            const ParticleVertex tr{centre + ax + ay, {1, 1}, col, soft}, br{centre + ax - ay, {1, -1}, col, soft};
            s.particleVerts.insert(s.particleVerts.end(), {bl, tr, tl, bl, br, tr});
            ++particleCount;
        }
    }
    if (!s.particleVerts.empty()) {
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        s.particles.use();
        glUniformMatrix4fv(s.particles.uniform("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        s.particleStream.upload(s.particleVerts.data(),
                                static_cast<GLsizeiptr>(s.particleVerts.size() * sizeof(ParticleVertex)),
                                GL_STREAM_DRAW);
        glBindVertexArray(s.particleStream.vao);
        s.draw(GL_TRIANGLES, 0, static_cast<GLsizei>(s.particleVerts.size()));
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    if (multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneTarget);
        glBlitFramebuffer(0, 0, s.sceneW, s.sceneH, 0, 0, s.sceneW, s.sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    }

    // Motion blur: the last frame's picture laid over this one, then this one kept.
    const MotionBlur* blur = camera ? camera->getComponent<MotionBlur>() : nullptr;
    bool keepAsHistory = false;
    if (blur && blur->isActiveAndEnabled() && blur->amount > 0) {
        if (s.historyW != s.sceneW || s.historyH != s.sceneH || !s.historyTex) {
            if (!s.historyTex) glGenTextures(1, &s.historyTex);
            glBindTexture(GL_TEXTURE_2D, s.historyTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.sceneW, s.sceneH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            s.historyW = s.sceneW;
            s.historyH = s.sceneH;
            s.historyValid = false;
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, s.historyTex);
        if (s.historyValid) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            s.blur.use();
            glUniform1i(s.blur.uniform("uHistory"), 0);
            glUniform2f(s.blur.uniform("uScale"), 1, 1);
            glUniform1f(s.blur.uniform("uAmount"), std::clamp(blur->amount, 0.0f, 0.95f));
            glBindVertexArray(s.emptyVao);
            s.draw(GL_TRIANGLES, 0, 3);
            glDisable(GL_BLEND);
        }
        // In our own target this frame's picture becomes the next one's history by the
        // two textures trading places once it is on the window; the window's own
        // picture has to be copied.
        if (ownTarget)
            keepAsHistory = true;
        else
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, s.sceneW, s.sceneH);
        s.historyValid = true;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    } else {
        s.historyValid = false;
    }

    // The UI's vertices, worked out before the pass that lays the scene onto the window
    // waits for the driver to finish drawing it.
    s.uiList.build(engine, s.atlas, s.fonts, s.log);
    // The scene onto the window, then the UI over it at the window's own size.
    if (filtered) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, s.width, s.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        s.edges.use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.frameColor);
        glUniform1i(s.edges.uniform("uScene"), 0);
        glUniform2f(s.edges.uniform("uTexel"), 1.0f / static_cast<float>(s.sceneW),
                    1.0f / static_cast<float>(s.sceneH));
        glBindVertexArray(s.emptyVao);
        s.draw(GL_TRIANGLES, 0, 3);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    } else if (ownTarget) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, s.sceneW, s.sceneH, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glViewport(0, 0, s.width, s.height);
    // The UI on top, in one call.
    const auto& uiv = s.uiList.vertices();
    if (!uiv.empty()) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        s.ui.use();
        glUniform2f(s.ui.uniform("uScreen"), static_cast<float>(s.width), static_cast<float>(s.height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.atlasTex);
        glUniform1i(s.ui.uniform("uAtlas"), 0);
        s.uiStream.upload(uiv.data(), static_cast<GLsizeiptr>(uiv.size() * sizeof(UiVertex)), GL_STREAM_DRAW);
        glBindVertexArray(s.uiStream.vao);
        s.draw(GL_TRIANGLES, 0, static_cast<GLsizei>(uiv.size()));
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    if (keepAsHistory) {
        std::swap(s.frameColor, s.historyTex);
        glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.frameColor, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glBindVertexArray(0);
    s.inFlight[s.frameSlot] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    s.frameSlot = (s.frameSlot + 1) % State::kFramesInFlight;
    // Hand the frame to the driver now: a window without a compositor (an offscreen
    // surface) would otherwise never ask for it to be drawn.
    glFlush();
    s.unshown = static_cast<bool>(s.presenter);

    stats_.drawCalls = s.drawCalls;
    stats_.meshObjects = s.batch.objects();
    stats_.triangles = total / 3;
    stats_.shadowVertices = shadows ? static_cast<int>(s.batch.shadowRanges().vertices) : 0;
    stats_.sceneVertices = static_cast<int>(s.batch.opaqueRanges().vertices + s.batch.glassRanges().vertices);
    stats_.particles = particleCount;
    stats_.uiElements = s.uiList.elements();
    ++stats_.frames;
}

bool GlRenderer::capture(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    State& s = *s_;
    if (s.width <= 0 || s.height <= 0 || stats_.frames == 0) return false;
    width = s.width;
    height = s.height;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL reads bottom-up; pictures are stored top-down, and opaque.
    rgba.resize(rows.size());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * stride], stride,
                    &rgba[static_cast<std::size_t>(y) * stride]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace platform
