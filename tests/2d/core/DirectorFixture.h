#pragma once
// A director on the shared headless GL context: its GL view draws into the
// GLTestContext pbuffer, so every test of the program stays on one context.
// TearDown ends the director the way the program does (end, then one more
// loop), which also destroys the frame driver.

#include "support/GLTestContext.h"

#include "2d/core/Director.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/FrameDriver.h"
#include "platform/GLSurface.h"
#include "platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2d::test {

class SharedContextSurface : public GLSurface {
public:
    explicit SharedContextSurface(HeadlessGLContext* gl) : _gl(gl) {}
    bool isWindow() const override { return false; }
    int getWidth() const override { return _gl->width(); }
    int getHeight() const override { return _gl->height(); }
    bool makeCurrent() override { return _gl->makeCurrent(); }
    bool isCurrent() const override { return false; }
    void swapBuffers() override { _gl->swapBuffers(); }
    void setSwapInterval(int) override {}
    void pollEvents() override {}
    void waitEvents(double) override {}
    bool shouldClose() const override { return false; }
    bool isIconified() const override { return false; }
    void setInputSink(GLSurfaceInput*) override {}
    void setTextInputEnabled(bool) override {}
    std::vector<std::uint8_t> readPixels() const override { return _gl->readPixels(); }

private:
    HeadlessGLContext* _gl;
};

class DirectorFixture : public testing::Test {
protected:
    void SetUp() override
    {
        E2D_REQUIRE_GL();
        FrameDriver::destroyInstance();
        director = Director::getInstance();
        view = GLViewImpl::createWithSurface("test", std::make_unique<SharedContextSurface>(GLTestContext::get()));
        director->setOpenGLView(view);
        view->setDesignResolutionSize(static_cast<float>(GLTestContext::kWidth),
                                      static_cast<float>(GLTestContext::kHeight), ResolutionPolicy::LETTERBOX);
    }

    void TearDown() override
    {
        if (Director::hasInstance()) {
            Director::getInstance()->end();
            Director::getInstance()->mainLoop();
        }
        FrameDriver::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Runs frames through the frame driver (fixed step, headless).
    long runFrames(long n)
    {
        FrameDriver* driver = FrameDriver::getInstance();
        if (!driver->isRunning())
            driver->startMainLoop();
        return driver->run(n);
    }

    // The pixel at (x, y), y from the top, of what the frame left in the
    // default frame buffer.
    std::uint32_t pixel(int x, int y) { return GLTestContext::get()->readPixelRGBA(x, y); }

    Director* director = nullptr;
    GLViewImpl* view = nullptr;
};

} // namespace e2d::test
