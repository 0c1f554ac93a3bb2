#pragma once
// Draws a white triangle over black on the current GL context and counts the
// pixels along its slanted edge that are neither black nor white: a
// multisampled frame buffer blends them, a plain one has none.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace e2d::test {

inline int blendedEdgePixels(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    int blended = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t r = rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (r > 8 && r < 247)
                ++blended;
        }
    return blended;
}

// Draws into the frame buffer bound now (a surface's); the caller reads it back.
inline bool drawSlantedTriangle(int width, int height)
{
    const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    const char* sources[2] = {vs, fs};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i) {
        GLuint shader = glCreateShader(kinds[i]);
        glShaderSource(shader, 1, &sources[i], nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
        return false;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const float corners[] = {-0.9f, -0.9f, 0.9f, -0.7f, -0.6f, 0.9f};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    return glGetError() == GL_NO_ERROR;
}

} // namespace e2d::test
