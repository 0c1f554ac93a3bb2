#pragma once
// A PlatformDirectorSeam for platform tests: records what the view and the frame
// driver ask of the director and owns an event dispatcher; installs itself
// for its lifetime.

#include "base/events/EventDispatcher.h"
#include "math/Size.h"
#include "platform/PlatformDirectorSeam.h"

#include <functional>
#include <vector>

namespace e2d::test {

class FakePlatformDirector : public PlatformDirectorSeam {
public:
    FakePlatformDirector() : _previous(PlatformDirectorSeam::install(this))
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
    }
    ~FakePlatformDirector() override
    {
        PlatformDirectorSeam::install(_previous);
        dispatcher->release();
    }

    EventDispatcher* getEventDispatcher() override { return dispatcher; }
    GLView* getOpenGLView() override { return view; }
    void designResolutionApplied(const Size& designSize) override { appliedSizes.push_back(designSize); }
    void setDefaultViewport(float x, float y, float w, float h) override
    {
        viewport[0] = x;
        viewport[1] = y;
        viewport[2] = w;
        viewport[3] = h;
    }
    void mainLoop(float dt) override
    {
        frames.push_back(dt);
        if (onFrame)
            onFrame(dt);
    }

    EventDispatcher* dispatcher = nullptr;
    GLView* view = nullptr;
    std::vector<Size> appliedSizes;
    float viewport[4] = {};
    std::vector<float> frames;
    std::function<void(float)> onFrame;

private:
    PlatformDirectorSeam* _previous;
};

} // namespace e2d::test
