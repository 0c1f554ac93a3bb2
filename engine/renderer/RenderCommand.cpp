/*
 * Stores a command's global order and, for 3D draws, its depth from the visiting camera; other
 * draws get depth 0.
 */
#include "renderer/RenderCommand.h"

#include "renderer/RenderEnvironment.h"

namespace e2d {

void RenderCommand::init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
{
    _globalOrder = globalZOrder;
    if (flags & FLAGS_RENDER_AS_3D) {
        float depth = 0;
        // Without a visiting camera, _depth keeps its earlier value.
        if (RenderEnvironment::visitingCameraDepth(modelViewTransform, &depth))
            _depth = depth;
        _is3D = true;
    } else {
        _is3D = false;
        _depth = 0;
    }
}

} // namespace e2d
