#pragma once
// Nested stencil clipping with one stencil bit per nesting level: the
// outermost clipping pass uses bit 0, the one inside it bit 1, and so on.
// A clipping node owns one manager and runs its three steps from custom
// commands queued around its stencil shape and its children, so the GL work
// happens inside Renderer::render in visit order:
//   onBeforeVisit      - clear this level's bit over the screen (set it when
//                        inverted) and arrange for the stencil shape to write
//                        the bit and no colour;
//   onAfterDrawStencil - let the children draw only where this level and every
//                        enclosing level passed;
//   onAfterVisit       - put back the stencil state found before.
// Calls must nest: each onBeforeVisit is closed by onAfterDrawStencil and
// onAfterVisit of the same manager before the enclosing manager closes.
// Levels beyond the stencil buffer's bits are not clipped (logged once per
// pass). Main thread only; the level counter is process-wide.

#include <GLES2/gl2.h>

namespace e2d {

class StencilStateManager {
public:
    StencilStateManager() = default;
    StencilStateManager(const StencilStateManager&) = delete;
    StencilStateManager& operator=(const StencilStateManager&) = delete;

    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    // The level the innermost open pass uses; -1 outside any pass.
    static int getCurrentLayer() { return s_layer; }

private:
    void drawFullScreenQuad();

    static int s_layer;

    float _alphaThreshold = 1.0f;
    bool _inverted = false;
    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;
    GLuint _maskLayerLE = 0;
    // Set when this pass's level has no stencil bit of its own; the pass
    // then leaves GL alone and the children draw unclipped.
    bool _beyondStencilBits = false;
    bool _loggedBeyond = false;
};

} // namespace e2d
