#include "base/DirectorSeam.h"

#include <atomic>

namespace e2d {

namespace {
// Workers of the task pool read it; installation happens on the main thread.
std::atomic<DirectorSeam*> s_installedDirectorSeam{nullptr};
} // namespace

DirectorSeam* DirectorSeam::install(DirectorSeam* seam)
{
    return s_installedDirectorSeam.exchange(seam);
}

DirectorSeam* DirectorSeam::get()
{
    return s_installedDirectorSeam.load();
}

Scheduler* DirectorSeam::scheduler()
{
    DirectorSeam* seam = get();
    return seam ? seam->getScheduler() : nullptr;
}

Node* DirectorSeam::runningScene()
{
    DirectorSeam* seam = get();
    return seam ? seam->getRunningScene() : nullptr;
}

Vec2 DirectorSeam::toGL(const Vec2& viewPoint)
{
    DirectorSeam* seam = get();
    return seam ? seam->convertToGL(viewPoint) : viewPoint;
}

} // namespace e2d
