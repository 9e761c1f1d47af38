/*
 * Builds a shader program from two source bodies that serve desktop OpenGL and OpenGL ES alike.
 * build() puts the context's header and the caller's defines before each body, compiles both,
 * links them and reports the first failure as text. It needs a current context, as does deleting
 * the program.
 */
#include "platform/render/gl_program.h"

#include <fmt/format.h>

#include <vector>

namespace platform {

std::string glslHeader() {
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    // GLSL ES gives fragment floats and shadow samplers no default precision, so it is declared
    // here.
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

namespace {
GLuint compile(GLenum stage, const std::string& source, std::string& log) {
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The log may be empty; one zeroed byte still makes a valid empty string.
        std::vector<char> buf(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, buf.data());
        log = buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool GlProgram::build(const char* name, const std::string& vertexBody, const std::string& fragmentBody,
                      std::string& error, const std::string& defines) {
    std::string log;
    // The version line must come first in a GLSL source, so the defines follow the header.
    const std::string header = glslHeader() + defines;
    const GLuint vs = compile(GL_VERTEX_SHADER, header + vertexBody, log);
    if (!vs) {
        error = fmt::format("the {} vertex shader does not compile: {}", name, log);
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragmentBody, log);
    if (!fs) {
        glDeleteShader(vs);
        error = fmt::format("the {} fragment shader does not compile: {}", name, log);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> buf(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, buf.data());
        error = fmt::format("the {} shaders do not link: {}", name, buf.data());
        return false;
    }
    return true;
}

}  // namespace platform
