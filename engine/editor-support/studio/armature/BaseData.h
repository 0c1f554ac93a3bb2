#pragma once
// The transform and colour of one bone state: a bone at rest, a key frame, or
// the difference between two key frames while a tween runs. Angles are
// radians; colour values are 0..255 in a state and may be negative in a
// difference.

#include "base/Ref.h"
#include "math/Color4B.h"

namespace studio {

class BaseData : public e2d::Ref {
public:
    static BaseData* create();

    BaseData() = default;
    ~BaseData() override = default;

    // Every field below, from position to the colour values.
    virtual void copy(const BaseData* source);
    // Turns this object into the difference from `from` to `to`. With
    // limitRotation the skews take the short way round (within ±π); a
    // tweenRotation of `to` adds that many whole turns.
    virtual void computeDelta(BaseData* from, BaseData* to, bool limitRotation);
    virtual void setColor(const e2d::Color4B& color);
    // Each value cut to its low byte.
    virtual e2d::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    // Rotation when skewX and skewY agree (up to sign).
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Whole turns added while tweening towards this state.
    float tweenRotation = 0.0f;
    bool hasColorInfo = false;
    int alpha = 255;
    int red = 255;
    int green = 255;
    int blue = 255;
};

} // namespace studio
