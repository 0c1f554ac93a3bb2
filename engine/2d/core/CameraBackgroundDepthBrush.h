#pragma once
// Writes one depth over the whole viewport with a screen-filling quad (the
// "ShaderCameraClear" program) and leaves colours alone. The GL state it
// touches is put back afterwards, except the stencil and colour masks, which
// end fully open.

#include "2d/core/CameraBackgroundBrush.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

namespace e2d {

class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    // Autoreleased; null when init fails.
    static CameraBackgroundDepthBrush* create(float depth);

    ~CameraBackgroundDepthBrush() override;

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }

protected:
    CameraBackgroundDepthBrush() = default;

    float _depth = 0.0f;
    bool _clearColor = false;
    // Top-left, bottom-left, top-right, bottom-right.
    V3F_C4B_T2F _quad[4];
};

} // namespace e2d
