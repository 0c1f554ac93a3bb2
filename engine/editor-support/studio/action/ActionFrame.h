#pragma once
// One key frame of a widget's track in an older UI file's animation: at its
// frame index the widget reaches the frame's value. A frame makes the engine
// action that brings a widget there over a given duration, wrapped in the
// easing the frame names. The kinds (move, scale, rotation, tint, fade) add
// their value; the plain frame makes no action. Main thread only.

#include "base/Ref.h"

#include <vector>

namespace e2d {
class ActionInterval;
}

namespace studio {

enum class FrameType { Move = 0, Scale = 1, Rotate = 2, Tint = 3, Fade = 4 };

class ActionFrame : public e2d::Ref {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }
    // Seconds; only kept for callers.
    void setFrameTime(float time) { _frameTime = time; }
    float getFrameTime() const { return _frameTime; }
    void setFrameType(int type) { _frameType = type; }
    int getFrameType() const { return _frameType; }
    void setEasingType(int type) { _easingType = type; }
    int getEasingType() const { return _easingType; }

    // The eased action (autoreleased) that reaches this frame's value in
    // `duration` seconds; null for a plain frame.
    virtual e2d::ActionInterval* getAction(float duration);
    // The same, starting from `srcFrame` (null: as above). Only a rotation
    // frame turns by the difference to its source.
    virtual e2d::ActionInterval* getAction(float duration, ActionFrame* srcFrame);
    // Copies the parameters: the four control values of the custom curve
    // (easing type -1).
    virtual void setEasingParameter(const std::vector<float>& parameters);
    const std::vector<float>& getEasingParameter() const { return _easingParameters; }

protected:
    // `action` wrapped in the easing of this frame's easing type: -1 the
    // custom curve, 0 linear, 1 to 30 sine, quadratic, cubic, quartic,
    // quintic, exponential, circle, elastic (period 0.3), back and bounce,
    // each in, out and in-out. Other types leave the action linear; a null
    // action gives null.
    virtual e2d::ActionInterval* makeEasedAction(e2d::ActionInterval* action);

    int _frameType = 0;
    int _frameIndex = 0;
    float _frameTime = 0.0f;
    int _easingType = 0;
    std::vector<float> _easingParameters;
};

} // namespace studio
