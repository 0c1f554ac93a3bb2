#include "2d/actions/ActionInterval.h"

#include "2d/actions/UpdateBudget.h"

namespace e2d {

bool ActionInterval::initWithDuration(float duration)
{
    _duration = duration;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

bool ActionInterval::isDone() const
{
    return _done;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt)
{
    UpdateBudget::Scope budget;
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }

    float progress = _elapsed / _duration;
    // Written so that a NaN (0 / 0 on the first step of a zero duration)
    // falls through to 1 and the action finishes at once.
    if (progress > 0.0f && progress < 1.0f) {
        // keep
    } else if (progress <= 0.0f) {
        progress = 0.0f;
    } else {
        progress = 1.0f;
    }

    if (!sendUpdateEventToScript(progress, this)) {
        update(progress);
    } else {
        return;
    }
    // Handovers the budget left for later keep the action running.
    _done = _elapsed >= _duration && !budget.leftWork();
}

void ActionInterval::updateHeld(Action* held, float t) const
{
    UpdateBudget::charge(1);
    if (!sendUpdateEventToScript(t, held)) {
        held->update(t);
    }
}

} // namespace e2d
