#pragma once
// The depth brush with colour writes on: fills the viewport with one opaque
// colour (the clearing program writes alpha 1) and the brush's depth.

#include "2d/core/CameraBackgroundDepthBrush.h"

namespace e2d {

class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    // Autoreleased; null when init fails. The colour is set after init,
    // which refills the quad.
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    BrushType getBrushType() const override { return BrushType::COLOR; }
    bool init() override;
    void setColor(const Color4F& color);
    const Color4F& getColor() const { return _color; }

protected:
    CameraBackgroundColorBrush() = default;

    Color4F _color{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace e2d
