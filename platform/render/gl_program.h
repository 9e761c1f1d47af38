#pragma once
// Shader programs written once for both OpenGL 3.3 core and OpenGL ES 3.0: the body
// is shared, the version line and precision are chosen for the context at hand.
#include <epoxy/gl.h>

#include <string>

namespace platform {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with `error` naming the stage and the driver's message.
    bool build(const char* name, const std::string& vertexBody, const std::string& fragmentBody, std::string& error,
               const std::string& defines = {});
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

// "#version 330 core" or "#version 300 es" with precision, for this context.
std::string glslHeader();

}  // namespace platform
