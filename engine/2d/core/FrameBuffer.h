#pragma once
// A GL frame buffer with the values it is cleared to. The one the program
// uses is the default frame buffer: it stands for the GL view's own frame
// buffer (its name read from the binding current when it was made). Every
// live frame buffer is registered so the director can clear them all at the
// start of a frame; a camera with a frame buffer binds it around its pass.
// Main thread only; needs a current GL context.

#include "base/Ref.h"
#include "math/Color4F.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace e2d {

class GLView;

namespace experimental {

class FrameBuffer : public Ref {
public:
    // The process-wide default frame buffer, made (autoreleased) on first
    // use from the binding current then; null, and remembered as null, for
    // a null view.
    static FrameBuffer* getOrCreateDefaultFBO(GLView* view);
    // Clears every live frame buffer, in address order.
    // Clears every frame buffer object but `except` (none by default).
    static void clearAllFBOs(FrameBuffer* except = nullptr);

    // Saves the bound frame buffer, then binds this one.
    void applyFBO();
    // Binds the frame buffer saved by applyFBO.
    void restoreFBO();
    // Clears colour, depth and stencil to this frame buffer's values and
    // leaves the binding as it was. The default frame buffer's depth and
    // stencil part is held until a draw could see it
    // (glc::clearHoldingDepthStencil).
    void clearFBO();

    void setClearColor(const Color4F& color) { _clearColor = color; }
    const Color4F& getClearColor() const { return _clearColor; }
    void setClearDepth(float depth) { _clearDepth = depth; }
    float getClearDepth() const { return _clearDepth; }
    void setClearStencil(std::int8_t stencil) { _clearStencil = stencil; }
    std::int8_t getClearStencil() const { return _clearStencil; }

    GLuint getFBO() const { return _fbo; }
    // Cameras sort by it: the frame buffer's id as an unsigned byte.
    std::uint8_t getFID() const { return static_cast<std::uint8_t>(_fbo); }
    std::uint32_t getWidth() const { return _width; }
    std::uint32_t getHeight() const { return _height; }
    bool isDefaultFBO() const { return _isDefault; }

    ~FrameBuffer() override;

protected:
    FrameBuffer();

private:
    GLuint _fbo = 0;
    GLuint _previousFBO = 0;
    bool _bindingDirty = true;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    float _clearDepth = 1.0f;
    std::int8_t _clearStencil = 0;
    std::uint32_t _width = 0;
    std::uint32_t _height = 0;
    Ref* _colorTarget = nullptr;
    Ref* _depthStencilTarget = nullptr;
    bool _isDefault = false;
};

} // namespace experimental
} // namespace e2d
