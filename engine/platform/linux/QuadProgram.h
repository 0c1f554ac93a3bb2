#pragma once
// The small programs the Linux views draw their pictures with: a vertex
// shader taking a_position and a_texCoord, and a fragment shader.

#include "base/GLCalls.h"

namespace e2d {

// Compiles both shaders and links them with a_position and a_texCoord bound
// to the given attribute slots. Returns 0 when a shader does not compile or
// the program does not link, after a log line starting with who; nothing is
// left behind then.
GLuint buildQuadProgram(const char* vertexSource, const char* fragmentSource, GLuint positionAttrib,
                        GLuint texCoordAttrib, const char* who);

} // namespace e2d
