/*
 * Drives one held action with mirrored progress over the same duration. create hands
 * initWithAction a clone, so the caller's action is not shared, while initWithAction itself holds
 * exactly the object it is given. Start and stop are passed on to the held action, and update
 * turns the time round before handing it over.
 */
#include "2d/actions/ReverseTime.h"

#include "base/Log.h"
#include "base/RefMaking.h"

namespace e2d {

ReverseTime* ReverseTime::create(FiniteTimeAction* action)
{
    // A null action is passed on as null, which leaves the refusal and its log line to
    // initWithAction.
    return initAutoreleased(
        new ReverseTime(), [&](ReverseTime* made) { return made->initWithAction(action ? action->clone() : nullptr); });
}

bool ReverseTime::initWithAction(FiniteTimeAction* action)
{
    if (!action || action == _other) {
        log("ReverseTime::initWithAction error: action is null or action equal to _other");
        return false;
    }
    // Comes before the duration and the slot are set, so a refusal changes neither.
    if (!mayHold("ReverseTime", Holding::one(action))) {
        return false;
    }
    initWithDuration(action->getDuration());
    holdInSlot(0, _other, action);
    return true;
}

ReverseTime::~ReverseTime()
{
    dropSlot(0, _other);
}

ReverseTime* ReverseTime::clone() const
{
    // create takes its own clone: cloning here as well would copy the held
    // tree twice at every level of nested reversed times.
    return _other ? create(_other) : nullptr;
}

FiniteTimeAction* ReverseTime::reverse() const
{
    return _other ? _other->clone() : nullptr;
}

void ReverseTime::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _other->startWithTarget(target);
}

void ReverseTime::stop()
{
    _other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float time)
{
    if (_other) {
        // Time 0.25 becomes 0.75: the held action begins at its end state and reaches its start at
        // time 1.
        updateHeld(_other, 1.0f - time);
    }
}

} // namespace e2d
