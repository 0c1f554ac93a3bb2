#pragma once
// A skew key whose two angles drive the node's rotation-skew angles.

#include "editor-support/studio/timeline/SkewFrame.h"

namespace studio {
namespace timeline {

class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();

    Frame* clone() const override;

protected:
    RotationSkewFrame() = default;

    void setNodeValues(float x, float y) override;
};

} // namespace timeline
} // namespace studio
