#pragma once
// What the platform layer (GL view, frame driver, application shell) needs of
// the director, kept behind a seam because the director lives above this
// library. The director implements it and installs itself (see
// base/Seam.h); tests install fakes. Without one the view keeps its own
// numbers, touches are not dispatched and the frame driver runs frames that
// do nothing.
// Main thread only.

#include "base/Seam.h"

namespace e2d {

class EventDispatcher;
class GLView;
class Size;

class PlatformDirectorSeam : public Seam<PlatformDirectorSeam> {
public:
    virtual ~PlatformDirectorSeam() = default;

    // Where the view sends its touch events.
    virtual EventDispatcher* getEventDispatcher() = 0;
    // The view the frame driver makes current, polls and swaps.
    virtual GLView* getOpenGLView() = 0;
    // The view applied a design resolution: the director takes the size as
    // its window size in points and re-applies its projection.
    virtual void designResolutionApplied(const Size& designSize) = 0;
    // The process-wide default camera viewport, in pixels.
    virtual void setDefaultViewport(float x, float y, float width, float height) = 0;
    // One frame with the time step the driver measured.
    virtual void mainLoop(float dt) = 0;
};

} // namespace e2d
