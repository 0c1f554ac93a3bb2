#pragma once
// A key of the node's rotation in degrees, interpolated towards the next key.

#include "editor-support/studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class RotationFrame : public Frame {
public:
    static RotationFrame* create();

    void setRotation(float rotation) { _rotation = rotation; }
    float getRotation() const { return _rotation; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() const override;

protected:
    RotationFrame() = default;

    void applyInterpolated(float percent) override;

    float _rotation = 0.0f;
    float _deltaRotation = 0.0f;
};

} // namespace timeline
} // namespace studio
