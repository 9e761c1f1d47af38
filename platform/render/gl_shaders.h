#pragma once
// Shader bodies shared by OpenGL 3.3 core and ES 3.0 (the version line is added).
namespace platform::shaders {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kBlurVertex;
extern const char* const kBlurFragment;
extern const char* const kEdgeFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace platform::shaders
