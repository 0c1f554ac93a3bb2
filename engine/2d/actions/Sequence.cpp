/*
 * Plays two actions one after the other by splitting the progress at the first one's share of the
 * total duration; longer lists go through the actionpairing helpers. startWithTarget only works
 * out _split and sets _last to -1, meaning that neither part has been started. update then picks
 * the part for the given time, finishes or rewinds the other one if needed, and starts the new
 * part on first use. _last names the part in play, which stop relies on.
 */
#include "2d/actions/Sequence.h"

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionPairing.h"
#include "2d/actions/ExtraAction.h"
#include "2d/actions/UpdateBudget.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <cfloat>
#include <cstdarg>

namespace e2d {

Sequence* Sequence::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Sequence* result = actionpairing::createFromList<Sequence>(action1, args);
    va_end(args);
    return result;
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions)
{
    return initAutoreleased(new Sequence(), [&](Sequence* made) { return made->init(actions); });
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    return initAutoreleased(new Sequence(),
                            [&](Sequence* made) { return made->initWithTwoActions(actionOne, actionTwo); });
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions)
{
    return actionpairing::initFromVector(this, actions, "Sequence");
}

bool Sequence::initWithTwoActions(FiniteTimeAction* actionOne, FiniteTimeAction* actionTwo)
{
    if (!actionOne || !actionTwo) {
        log("Sequence::initWithTwoActions error: action is nullptr!!");
        return false;
    }
    // Asked before the duration and the slots are touched, so a refused pair leaves the sequence
    // unchanged.
    if (!mayHold("Sequence", Holding::two(actionOne, actionTwo, false))) {
        return false;
    }
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    holdInSlots(_actions[0], actionOne, _actions[1], actionTwo);
    return true;
}

Sequence::~Sequence()
{
    dropSlot(0, _actions[0]);
    dropSlot(1, _actions[1]);
}

Sequence* Sequence::clone() const
{
    if (!_actions[0] || !_actions[1]) {
        return nullptr;
    }
    return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone());
}

Sequence* Sequence::reverse() const
{
    if (!_actions[0] || !_actions[1]) {
        return nullptr;
    }
    // The order is swapped as well as each part: A then B becomes reversed B then reversed A. A
    // part whose reverse is null makes initWithTwoActions refuse the pair.
    return createWithTwoActions(_actions[1]->reverse(), _actions[0]->reverse());
}

void Sequence::startWithTarget(Node* target)
{
    if (!target) {
        log("Sequence::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_actions[0] || !_actions[1]) {
        log("Sequence::startWithTarget error: _actions[0] or _actions[1] is nullptr!");
        return;
    }
    if (_duration > FLT_EPSILON) {
        const float first = _actions[0]->getDuration();
        // Parts of 1 and 3 seconds split at 0.25. A first part of practically no duration gets 0,
        // so any time from 0 on belongs to the second part and the first is played during the
        // hand-over.
        _split = first > FLT_EPSILON ? first / _duration : 0.0f;
    }
    ActionInterval::startWithTarget(target);
    // The parts are started by update when their turn comes, so the second starts only after the
    // first has had its final update.
    _last = -1;
}

void Sequence::stop()
{
    // Only the part in play needs stopping; the other was never started or was stopped when the
    // sequence moved on.
    if (_last != -1 && _actions[_last]) {
        _actions[_last]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t)
{
    UpdateBudget::Scope budget;
    int found = 0;
    float localT = 0.0f;
    if (t < _split) {
        found = 0;
        // With a split of 0 only a negative time gets here, and the fixed value avoids dividing by
        // zero.
        localT = _split != 0.0f ? t / _split : 1.0f;
    } else {
        found = 1;
        // With a split at 0.25, time 0.5 gives 0.25 / 0.75, a third of the second part. A split of
        // 1 leaves that part no share, so it goes straight to its end.
        localT = _split == 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    // Moving from one part to the other waits, with nothing changed, while
    // the update budget is spent.
    if (found != _last && !UpdateBudget::mayHandOver(UpdateBudget::kHandOverCalls)) {
        return;
    }
    // Below, a part whose update left work keeps the sequence where it is:
    // the next update gives the same part its update again and goes on.
    if (found == 1) {
        if (_last == -1) {
            // The first action never ran: play it whole before handing over.
            _actions[0]->startWithTarget(_target);
            // Recorded before the update, so that if work is left over, the next call resumes the
            // first action without starting it again.
            _last = 0;
        }
        if (_last == 0) {
            // A frame rarely lands exactly on the split; this brings the first action to its full
            // end before it is stopped.
            updateHeld(_actions[0], 1.0f);
            if (UpdateBudget::leftWork()) {
                return;
            }
            _actions[0]->stop();
        }
    } else if (_last == 1) {
        // Time runs backwards: rewind the second action before the first.
        updateHeld(_actions[1], 0.0f);
        if (UpdateBudget::leftWork()) {
            return;
        }
        // Stopped only after the rewind is complete; the first action is then started again below
        // and given its own progress.
        _actions[1]->stop();
    }

    // A part that already reports itself done gets no more updates while the time stays within it.
    if (found == _last && _actions[found]->isDone()) {
        return;
    }
    if (found != _last) {
        _actions[found]->startWithTarget(_target);
        // Set before the update below, so that a stop from then on reaches the part just started.
        _last = found;
    }
    updateHeld(_actions[found], localT);
}

bool Sequence::isDone() const
{
    // An instant second part has no duration that the sequence's own flag could cover, so it must
    // itself report that it is done.
    if (dynamic_cast<ActionInstant*>(_actions[1])) {
        return _done && _actions[1]->isDone();
    }
    return _done;
}

} // namespace e2d
