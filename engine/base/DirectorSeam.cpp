/*
 * Each static helper fetches the installed seam once and forwards to it, or falls back to null or
 * the unconverted point when none is installed.
 */
#include "base/DirectorSeam.h"

namespace e2d {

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
