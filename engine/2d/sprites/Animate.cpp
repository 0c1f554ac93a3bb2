/*
 * Steps a sprite through an animation's frames as the action's progress runs from 0 to 1.
 * computeSplitTimes turns the frames' delay units into start fractions of one loop, and update
 * compares the progress within the current loop with them. _nextFrame and _executedLoops carry the
 * position from one update to the next, so startWithTarget resets both before a run. The animation
 * and the saved original frame are retained here, while the sprite is a plain pointer that stop
 * clears.
 */
#include "2d/sprites/Animate.h"

#include "2d/core/NodeServiceSeam.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "math/TruncatedInt.h"

#include <cmath>

namespace e2d {

Animate* Animate::create(Animation* animation)
{
    return initAutoreleased(new Animate(), [&](Animate* made) { return made->initWithAnimation(animation); });
}

bool Animate::initWithAnimation(Animation* animation)
{
    if (!animation) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    // The action covers all loops: 4 units at 0.25 seconds make a loop of 1 second, and 3 loops
    // make a duration of 3 seconds.
    const float singleDuration = animation->getDuration();
    if (!ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops())))
        return false;
    _nextFrame = 0;
    setAnimation(animation);
    if (_origFrame) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    _executedLoops = 0;
    // Needed even after setAnimation, which returns before computing the times when assignRetained
    // reports no change.
    computeSplitTimes();
    return true;
}

void Animate::computeSplitTimes()
{
    _splitTimes.clear();
    if (!_animation)
        return;
    const float singleDuration = _animation->getDuration();
    const float totalUnits = _animation->getTotalDelayUnits();
    // An animation without time would divide by zero: all its frames start
    // at once.
    const bool timed = singleDuration > 0.0f && totalUnits > 0.0f;
    const float newUnitOfTimeValue = timed ? singleDuration / totalUnits : 0.0f;
    float accumUnitsOfTime = 0.0f;
    _splitTimes.reserve(_animation->getFrames().size());
    for (AnimationFrame* frame : _animation->getFrames()) {
        _splitTimes.push_back(timed ? (accumUnitsOfTime * newUnitOfTimeValue) / singleDuration : 0.0f);
        accumUnitsOfTime += frame->getDelayUnits();
    }
}

void Animate::setAnimation(Animation* animation)
{
    if (!assignRetained(_animation, animation))
        return;
    // A longer frame list would otherwise be read past its start times.
    computeSplitTimes();
}

Animate::~Animate()
{
    if (_animation)
        _animation->release();
    if (_origFrame)
        _origFrame->release();
    if (_frameDisplayedEvent)
        _frameDisplayedEvent->release();
}

Animate* Animate::clone() const
{
    // The copy gets its own Animation, so changing the loops or delay of one leaves the other
    // alone. Without an animation, create logs and returns null.
    return create(_animation ? _animation->clone() : nullptr);
}

// Units travel with their frames: units 1 and 3 start at 0 and 0.25, but reversed they start at 0
// and 0.75.
Animate* Animate::reverse() const
{
    if (!_animation)
        return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed;
    reversed.reserve(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (!*it)
            break;
        reversed.pushBack((*it)->clone());
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    // Animation::create takes only the frames, delay and loops, so this flag has to be carried
    // over separately.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (target && !_sprite)
        log("Animate::startWithTarget: target %p refused: it is not a sprite", static_cast<void*>(target));
    // Drops the frame saved by an earlier run, which may belong to another sprite.
    if (_origFrame) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    if (_sprite && _animation && _animation->getRestoreOriginalFrame()) {
        _origFrame = _sprite->getSpriteFrame();
        if (_origFrame)
            _origFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

// The original frame has to be put back while _sprite is still set. Clearing _sprite afterwards
// also ends an update whose listener called stop.
void Animate::stop()
{
    if (_sprite && _target && _origFrame && _animation && _animation->getRestoreOriginalFrame()) {
        // Setting a frame resets the blend function from its texture.
        const BlendFunc blend = _sprite->getBlendFunc();
        _sprite->setSpriteFrame(_origFrame);
        _sprite->setBlendFunc(blend);
    }
    _sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t)
{
    if (!_animation)
        return;
    // Below 1 the progress is split into a loop number and a fraction: with 3 loops, 0.5 becomes
    // 1.5, which is loop 1 at fraction 0.5. At 1 it is left whole, since the remainder would be 0
    // and the last frames of the final loop would not be reached.
    if (t < 1.0f) {
        t *= static_cast<float>(_animation->getLoops());
        // One loop counted per update, however many a long step passed. An
        // eased progress below 0 (or far below) is in no loop yet.
        const auto loopNumber = truncatedInt<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            // A new loop shows its frames from the first one again.
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }
    if (!_sprite)
        return;

    // A listener may replace the animation while frames are announced:
    // read the frame list afresh on every pass.
    for (int i = _nextFrame;; ++i) {
        const Vector<AnimationFrame*>& frames = _animation->getFrames();
        // Both lists are checked because the animation's frames can change without the start times
        // being computed again.
        if (static_cast<std::size_t>(i) >= frames.size() || static_cast<std::size_t>(i) >= _splitTimes.size())
            break;
        // Shows every frame that is already due, so a long step still sets and announces the
        // frames it passed within this loop, in order.
        if (_splitTimes[static_cast<std::size_t>(i)] > t)
            break;
        AnimationFrame* frame = frames.at(static_cast<std::size_t>(i));
        const BlendFunc blend = _sprite->getBlendFunc();
        _currFrameIndex = i;
        _sprite->setSpriteFrame(frame->getSpriteFrame());
        _sprite->setBlendFunc(blend);
        // Stored before the event goes out, so a restart made by a listener keeps its own reset
        // value.
        _nextFrame = i + 1;

        const ValueMap& userInfo = frame->getUserInfo();
        if (!userInfo.empty()) {
            NodeServiceSeam* services = NodeServiceSeam::get();
            EventDispatcher* dispatcher = services ? services->getEventDispatcher() : nullptr;
            if (!dispatcher)
                continue;
            // Created at the first announcement and reused for later ones; the destructor releases
            // it.
            if (!_frameDisplayedEvent)
                _frameDisplayedEvent = new EventCustom(kFrameDisplayedEventName);
            _frameDisplayedEventInfo.target = _target;
            _frameDisplayedEventInfo.userInfo = &userInfo;
            _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
            // Keep the frame alive while listeners look at its information.
            frame->retain();
            dispatcher->dispatchEvent(_frameDisplayedEvent);
            frame->release();
            if (!_sprite)
                break;
        }
    }
}

} // namespace e2d
