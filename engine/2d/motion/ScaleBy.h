#pragma once
// Scales the target by factors of its scale at the start.

#include "2d/motion/ScaleTo.h"

namespace e2d {

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    static ScaleBy* create(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleBy* clone() const override { return create(_duration, _scaleX, _scaleY, _scaleZ); }
    // Factors 1 / factor; a factor of 0 gives an infinite one.
    ScaleBy* reverse() const override { return create(_duration, 1.0f / _scaleX, 1.0f / _scaleY, 1.0f / _scaleZ); }
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

} // namespace e2d
