/*
 * Keeps one unowned pointer shared by the whole process; install swaps it, and get returns null
 * until something is installed.
 */
#include "world/MapAnimations.h"

namespace e2d {

namespace {
MapAnimations* s_installedMapAnimations = nullptr;
} // namespace

MapAnimations* MapAnimations::install(MapAnimations* animations)
{
    MapAnimations* before = s_installedMapAnimations;
    s_installedMapAnimations = animations;
    return before;
}

MapAnimations* MapAnimations::get()
{
    return s_installedMapAnimations;
}

} // namespace e2d
