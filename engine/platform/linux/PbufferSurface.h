#pragma once
// The headless GLSurface: a pbuffer on Mesa's surfaceless EGL platform. It
// asks for RGBA8 with 24-bit depth and 8-bit stencil, which covers every
// attribute set the application may request. A multisampling count makes
// the engine draw into a MultisampleBuffer, resolved into the pbuffer on
// every swap and read-back.

#include "platform/GLSurface.h"
#include "platform/linux/HeadlessGLContext.h"
#include "platform/linux/MultisampleBuffer.h"

namespace e2d {

class PbufferSurface : public GLSurface {
public:
    bool create(int width, int height, int samples, std::string* error);

    bool isWindow() const override { return false; }
    int getWidth() const override { return _context.width(); }
    int getHeight() const override { return _context.height(); }
    int getSamples() const override { return _multisample.samples(); }
    ~PbufferSurface() override;
    bool makeCurrent() override { return _context.makeCurrent(); }
    bool isCurrent() const override;
    void swapBuffers() override;
    void setSwapInterval(int) override {}
    void pollEvents() override {}
    void waitEvents(double) override {}
    bool shouldClose() const override { return false; }
    bool isIconified() const override { return false; }
    void setInputSink(GLSurfaceInput*) override {}
    void setTextInputEnabled(bool) override {}
    std::vector<std::uint8_t> readPixels() const override;

private:
    HeadlessGLContext _context;
    MultisampleBuffer _multisample;
};

} // namespace e2d
