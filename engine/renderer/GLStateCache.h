#pragma once
// Remembers the GL state switched on nearly every draw (program, texture per
// unit, active unit, blend factors, enabled attribute arrays, bound VAO) and
// skips the GL call when the same value is set again. Everything that binds
// these goes through here so the remembered values stay true.
// Main thread only; valid for the context current on it.

#include <GLES2/gl2.h>

#include <cstdint>

namespace e2d {

class Texture2D;

namespace GL {

// Texture units the cache tracks; binds on higher units are refused.
constexpr int kMaxTrackedTextureUnits = 16;

void invalidateStateCache();
// Makes the cache remember what GL has now (program, texture bindings of the
// tracked units and the active unit, blending, enabled attribute arrays,
// bound VAO), after code that set GL state directly; the matrix stacks are
// left alone. Reads GL state: not for every draw.
void syncStateCache();

void useProgram(GLuint program);
void deleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) stands for blending off.
void blendFunc(GLenum source, GLenum destination);
void setBlending(GLenum source, GLenum destination);

void bindTexture2D(GLuint name);
void bindTexture2DN(GLuint unit, GLuint name);
// Returns false (and logs) for a unit outside 0..15.
bool bindTextureN(GLuint unit, GLuint name, GLenum target = GL_TEXTURE_2D);
void bindTextureWithAlpha(Texture2D* texture);
void deleteTexture(GLuint name);

void bindVAO(GLuint vao);
void enableVertexAttribs(uint32_t flags);

void setProjectionMatrixDirty();

// What the cache currently remembers; for tests and diagnostics.
int32_t currentProgram();
int32_t boundTexture(GLuint unit);
uint32_t enabledVertexAttribs();
uint32_t boundVAO();

} // namespace GL
} // namespace e2d
