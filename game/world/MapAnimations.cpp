#include "world/MapAnimations.h"

namespace e2d {

namespace {
MapAnimations* gInstalledMapAnimations = nullptr;
} // namespace

MapAnimations* MapAnimations::install(MapAnimations* animations)
{
    MapAnimations* before = gInstalledMapAnimations;
    gInstalledMapAnimations = animations;
    return before;
}

MapAnimations* MapAnimations::get()
{
    return gInstalledMapAnimations;
}

} // namespace e2d
