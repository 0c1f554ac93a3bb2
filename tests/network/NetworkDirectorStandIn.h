#pragma once
// The director as the network classes see it in tests: the scheduler of the
// director seam (stepped by hand) and, through the platform's director
// link, an event dispatcher of its own for updater events and
// "director_reset".

#include "NetworkTestSupport.h"
#include "base/events/EventDispatcher.h"
#include "platform/PlatformDirectorSeam.h"

namespace e2dtest {

class NetworkDirectorStandIn : public NetworkSchedulerSeam, public e2d::PlatformDirectorSeam {
public:
    NetworkDirectorStandIn()
        : dispatcher(new e2d::EventDispatcher()), _previousLink(e2d::PlatformDirectorSeam::install(this))
    {
        dispatcher->setEnabled(true);
    }
    ~NetworkDirectorStandIn() override
    {
        e2d::PlatformDirectorSeam::install(_previousLink);
        dispatcher->release();
    }

    e2d::EventDispatcher* getEventDispatcher() override { return dispatcher; }
    e2d::GLView* getOpenGLView() override { return nullptr; }
    void designResolutionApplied(const e2d::Size&) override {}
    void setDefaultViewport(float, float, float, float) override {}
    void mainLoop(float) override {}

    e2d::EventDispatcher* dispatcher;

private:
    e2d::PlatformDirectorSeam* _previousLink;
};

} // namespace e2dtest
