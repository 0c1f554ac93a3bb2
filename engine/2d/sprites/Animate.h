#pragma once
// Plays an Animation on a sprite target: the duration is one loop's
// duration times the loops, and the progress picks the frame to show. Each
// frame that carries user information is announced, as it is shown, through
// a custom event named kFrameDisplayedEventName whose user data points to an
// AnimationFrameDisplayedEventInfo; listeners run inside the action step and
// must not keep the pointers after they return. When the animation asks to
// restore the original frame, the sprite's frame from the start comes back
// when the action is stopped (not when it is merely removed).
//
// A target that is not a Sprite is refused at start with a log line; the
// action then runs its time without touching the target. Main thread only.

#include "2d/actions/ActionInterval.h"
#include "base/Value.h"

#include <vector>

namespace e2d {

class Animation;
class EventCustom;
class Sprite;
class SpriteFrame;

struct AnimationFrameDisplayedEventInfo {
    Node* target = nullptr;
    const ValueMap* userInfo = nullptr;
};

class Animate : public ActionInterval {
public:
    static constexpr const char* kFrameDisplayedEventName = "CCAnimationFrameDisplayedNotification";

    // Null (after a log line) without an animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    // Takes the new animation's frame timing as well; the duration stays.
    void setAnimation(Animation* animation);
    Animation* getAnimation() const { return _animation; }
    // The frame shown last.
    int getCurrentFrameIndex() const { return _currFrameIndex; }

    Animate* clone() const override;
    // The frames (cloned) in the opposite order with the same timing units.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ~Animate() override;

protected:
    Animate() = default;

    void computeSplitTimes();

    // Fraction of one loop at which each frame starts.
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    // Retained; held only when the animation restores the original frame.
    SpriteFrame* _origFrame = nullptr;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    // The target as a sprite; null when the target is not one.
    Sprite* _sprite = nullptr;
    EventCustom* _frameDisplayedEvent = nullptr;
    AnimationFrameDisplayedEventInfo _frameDisplayedEventInfo;
};

} // namespace e2d
