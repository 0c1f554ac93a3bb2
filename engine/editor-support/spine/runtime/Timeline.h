#pragma once
// One animated property of a skeleton, keyed over time.
//
// Blending: the animation state poses a skeleton layer by layer. Every
// property any track keys is first put back to the setup pose; on the lowest
// track each animation then adds its weighted change from the setup pose
// (FromSetup), so a cross-fade is a plain weighted sum. Higher tracks move
// the pose toward their own by their weight (TowardCurrent).

#include <vector>

namespace spine {

class Skeleton;
struct spEvent;

enum class MixMode {
    FromSetup,
    TowardCurrent,
};

class Timeline {
public:
    virtual ~Timeline() = default;

    // Poses the skeleton at time. lastTime is the time of the previous
    // application (-1 before the first); events receives the events keyed in
    // (lastTime, time] when it is not null.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
                       MixMode mode) const = 0;
    // Puts what this timeline keys back to the setup pose.
    virtual void resetToSetupPose(Skeleton& skeleton) const = 0;
    // Attachment and draw-order keys switch instead of blending.
    virtual bool isDiscrete() const { return false; }
    // The time of the last key.
    virtual float getDuration() const = 0;
};

} // namespace spine
