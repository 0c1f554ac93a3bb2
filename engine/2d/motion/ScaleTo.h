#pragma once
// Scales the target to absolute factors on x, y and z.

#include "2d/actions/ActionInterval.h"

namespace e2d {

class ScaleTo : public ActionInterval {
public:
    // One value sets all three axes; two set x and y with z = 1.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    static ScaleTo* create(float duration, float scaleX, float scaleY, float scaleZ);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scaleX, float scaleY, float scaleZ);

    ScaleTo* clone() const override { return create(_duration, _scaleX, _scaleY, _scaleZ); }
    // A scale to fixed factors has no opposite.
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;

    float _scaleX = 1.0f, _scaleY = 1.0f, _scaleZ = 1.0f;
    float _startScaleX = 1.0f, _startScaleY = 1.0f, _startScaleZ = 1.0f;
    float _endScaleX = 1.0f, _endScaleY = 1.0f, _endScaleZ = 1.0f;
    float _deltaX = 0.0f, _deltaY = 0.0f, _deltaZ = 0.0f;
};

} // namespace e2d
