/*
 * Turns a pair of shader sources into a linked program for textured quads. Each failure is logged
 * under the caller's name and returned as 0, with the shaders and program made so far deleted.
 */
#include "platform/linux/QuadProgram.h"

#include "base/Log.h"

namespace e2d {

namespace {

GLuint compileQuadShader(GLenum type, const char* source, const char* who)
{
    GLuint shader = glc::createShader(type);
    glc::shaderSource(shader, 1, &source, nullptr);
    glc::compileShader(shader);
    GLint ok = GL_FALSE;
    glc::getShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // Zero-filled and one byte longer than the size passed on, so the text is terminated even
        // if GL writes nothing.
        char text[256] = {};
        glc::getShaderInfoLog(shader, sizeof(text) - 1, nullptr, text);
        log("%s: shader does not compile: %s", who, text);
        glc::deleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint buildQuadProgram(const char* vertexSource, const char* fragmentSource, GLuint positionAttrib,
                        GLuint texCoordAttrib, const char* who)
{
    GLuint vs = compileQuadShader(GL_VERTEX_SHADER, vertexSource, who);
    GLuint fs = compileQuadShader(GL_FRAGMENT_SHADER, fragmentSource, who);
    // Both shaders are compiled before either is checked, so one run logs the errors of both.
    if (!vs || !fs) {
        if (vs)
            glc::deleteShader(vs);
        if (fs)
            glc::deleteShader(fs);
        return 0;
    }
    GLuint program = glc::createProgram();
    glc::attachShader(program, vs);
    glc::attachShader(program, fs);
    // Attribute slots take effect at link time, so they must be bound before glLinkProgram.
    glc::bindAttribLocation(program, positionAttrib, "a_position");
    glc::bindAttribLocation(program, texCoordAttrib, "a_texCoord");
    glc::linkProgram(program);
    // An attached shader is only marked for deletion and goes away with the program.
    glc::deleteShader(vs);
    glc::deleteShader(fs);
    GLint linked = GL_FALSE;
    glc::getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        log("%s: program does not link", who);
        glc::deleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace e2d
