#pragma once
// What the renderer needs of the director, which lives above this library:
// the matrix stacks, frame count and interval, the content scale, the
// visiting camera's depth and culling, and the event dispatcher the program
// cache listens on. The director implements it and installs itself (see
// base/Seam.h); tests install fakes. Callers go through RenderEnvironment,
// whose answers without a seam keep the renderer usable on its own
// (identity matrices, 1/60 s frames, scale 1, every node visible).
// Main thread only.

#include "base/Seam.h"

#include <cstddef>

namespace e2d {

class EventDispatcher;
class Mat4;
class Size;

class RenderDirectorSeam : public Seam<RenderDirectorSeam> {
public:
    virtual ~RenderDirectorSeam() = default;

    virtual std::size_t getProjectionMatrixStackSize() const = 0;
    // The top of projection stack `index` (an index the stack count allows).
    virtual const Mat4& getProjectionMatrix(std::size_t index) const = 0;
    // The top of the model-view stack the node traversal pushes and pops.
    virtual const Mat4& getModelViewMatrix() const = 0;
    virtual unsigned int getTotalFrames() const = 0;
    virtual float getAnimationInterval() const = 0;
    virtual void resetMatrixStack() = 0;
    // Depth in view of a model-view for the visiting camera; false when no
    // camera is visiting.
    virtual bool getVisitingCameraDepth(const Mat4& modelView, float* depth) const = 0;
    // Whether a node of this size under this transform is on screen for the
    // camera visiting now.
    virtual bool checkVisibility(const Mat4& transform, const Size& size) = 0;
    virtual float getContentScaleFactor() const = 0;
    // Where the program cache listens for "config_file_loaded" and
    // "event_renderer_recreated".
    virtual EventDispatcher* getEventDispatcher() = 0;
};

} // namespace e2d
