#pragma once
// The headless GLSurface: a pbuffer on Mesa's surfaceless EGL platform. It
// asks for RGBA8 with 24-bit depth and 8-bit stencil, which covers every
// attribute set the application may request.

#include "platform/GLSurface.h"
#include "platform/linux/HeadlessGLContext.h"

namespace e2d {

class PbufferSurface : public GLSurface {
public:
    bool create(int width, int height, std::string* error);

    bool isWindow() const override { return false; }
    int getWidth() const override { return _context.width(); }
    int getHeight() const override { return _context.height(); }
    bool makeCurrent() override { return _context.makeCurrent(); }
    bool isCurrent() const override;
    void swapBuffers() override { _context.swapBuffers(); }
    void setSwapInterval(int) override {}
    void pollEvents() override {}
    void waitEvents(double) override {}
    bool shouldClose() const override { return false; }
    bool isIconified() const override { return false; }
    void setInputSink(GLSurfaceInput*) override {}
    void setTextInputEnabled(bool) override {}
    std::vector<std::uint8_t> readPixels() const override { return _context.readPixels(); }

private:
    HeadlessGLContext _context;
};

} // namespace e2d
