#pragma once
// A multisampled frame buffer that stands in for a surface's default one:
// the engine draws into it (it stays bound between frames, and the engine
// puts back whatever binding it found), and the surface resolves it into
// its own frame buffer before each swap and each read-back. Mesa's
// multisampled EGL configs report their samples but are never resolved on
// a pbuffer, so the surfaces of this port multisample here instead.
// Needs GLES 3 (multisampled render buffers and frame-buffer blits); the
// context must be current for every call.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace e2d {

class MultisampleBuffer {
public:
    MultisampleBuffer() = default;
    MultisampleBuffer(const MultisampleBuffer&) = delete;
    MultisampleBuffer& operator=(const MultisampleBuffer&) = delete;

    // RGBA8 colour and 24-bit depth with 8-bit stencil, width x height, with
    // `samples` samples (at most the driver's maximum), bound. False, with
    // nothing made, when the context cannot multisample.
    bool create(int width, int height, int samples);
    // Makes the buffers again at a new size, keeping the sample count.
    bool resize(int width, int height);
    // Deletes the GL objects (the context must be current).
    void release();

    bool isValid() const { return _frameBuffer != 0; }
    int samples() const { return isValid() ? _samples : 0; }
    GLuint frameBuffer() const { return _frameBuffer; }
    void bind() const;
    // Resolves into frame buffer 0 and leaves 0 bound.
    void resolveToDefault() const;
    // A surface's swap, `swap` being its own call: resolved into frame
    // buffer 0 before it, this bound again after it.
    template <typename Swap> void swapThrough(Swap&& swap) const
    {
        resolveToDefault();
        swap();
        bind();
    }
    // Frame buffer 0's pixels (width x height, RGBA, rows top first), this
    // resolved into it first; the binding found is put back. Empty for a
    // size of 0.
    std::vector<std::uint8_t> readDefault(int width, int height) const;

private:
    GLuint _frameBuffer = 0;
    GLuint _color = 0;
    GLuint _depthStencil = 0;
    GLuint _resolveFrameBuffer = 0;
    GLuint _resolveColor = 0;
    int _width = 0;
    int _height = 0;
    int _samples = 0;
};

} // namespace e2d
