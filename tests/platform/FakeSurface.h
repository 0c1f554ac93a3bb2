/*
 * Splits the fake in two: a plain state struct that the test keeps, and a surface that holds just
 * a pointer to it. The test can change flags and read results while other code owns the surface.
 * The state must not be null and must outlive the surface.
 */
#pragma once
// A GLSurface without GL for view and frame-driver tests: fixed size,
// switchable window/iconified/close flags, counts swaps.

#include "platform/GLSurface.h"

namespace e2d::test {

struct FakeSurfaceState {
    int width = 1136;
    int height = 640;
    bool window = false;
    bool iconified = false;
    // While positive, each isIconified() question answers true and counts down.
    mutable int iconifiedQuestions = 0;
    bool closeRequested = false;
    bool textInput = false;
    int swaps = 0;
    // Starts at -1 so that a test can tell an interval of 0 from no call at all.
    int swapInterval = -1;
    GLSurfaceInput* sink = nullptr;
};

class FakeSurface : public GLSurface {
public:
    explicit FakeSurface(FakeSurfaceState* state) : _s(state) {}
    bool isWindow() const override { return _s->window; }
    int getWidth() const override { return _s->width; }
    int getHeight() const override { return _s->height; }
    bool makeCurrent() override { return true; }
    bool isCurrent() const override { return true; }
    void swapBuffers() override { ++_s->swaps; }
    void setSwapInterval(int refreshes) override { _s->swapInterval = refreshes; }
    void pollEvents() override {}
    void waitEvents(double) override {}
    bool shouldClose() const override { return _s->closeRequested; }
    bool isIconified() const override
    {
        // Counted answers come before the flag: with 2 here and iconified false, the calls give
        // true, true, then false.
        if (_s->iconifiedQuestions > 0) {
            --_s->iconifiedQuestions;
            return true;
        }
        return _s->iconified;
    }
    void setInputSink(GLSurfaceInput* sink) override { _s->sink = sink; }
    void setTextInputEnabled(bool enabled) override { _s->textInput = enabled; }
    std::vector<std::uint8_t> readPixels() const override { return {}; }

private:
    FakeSurfaceState* _s;
};

} // namespace e2d::test
