/*
 * One pointer, never deleted here, holds the installed seam; install returns the one it replaces,
 * possibly null.
 */
#include "base/NodeSeam.h"

namespace e2d {

namespace {
NodeSeam* s_installedNodeSeam = nullptr;
} // namespace

NodeSeam* NodeSeam::install(NodeSeam* seam)
{
    NodeSeam* previous = s_installedNodeSeam;
    s_installedNodeSeam = seam;
    return previous;
}

NodeSeam* NodeSeam::get()
{
    return s_installedNodeSeam;
}

} // namespace e2d
