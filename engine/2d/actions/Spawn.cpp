/*
 * Builds a pair of actions that share one target and one progress value. The list factories go
 * through actionpairing, while initWithTwoActions makes both parts equally long before storing
 * them, so update can hand the same t to each. Start, stop and update visit _one before _two, and
 * the update budget may end an update between them. The slots are filled by holdInSlots and
 * emptied with dropSlot in the destructor.
 */
#include "2d/actions/Spawn.h"

#include "2d/actions/ActionPairing.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/ExtraAction.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/UpdateBudget.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <cstdarg>

namespace e2d {

Spawn* Spawn::create(FiniteTimeAction* action1, ...)
{
    va_list args;
    va_start(args, action1);
    Spawn* result = actionpairing::createFromList<Spawn>(action1, args);
    va_end(args);
    return result;
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions)
{
    return initAutoreleased(new Spawn(), [&](Spawn* made) { return made->init(actions); });
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    return initAutoreleased(new Spawn(), [&](Spawn* made) { return made->initWithTwoActions(action1, action2); });
}

bool Spawn::init(const Vector<FiniteTimeAction*>& actions)
{
    return actionpairing::initFromVector(this, actions, "Spawn");
}

bool Spawn::initWithTwoActions(FiniteTimeAction* action1, FiniteTimeAction* action2)
{
    if (!action1 || !action2) {
        log("Spawn::initWithTwoActions error: action is nullptr!");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();

    FiniteTimeAction* one = action1;
    FiniteTimeAction* two = action2;
    // With durations 3 and 1 the second action becomes a sequence of itself and a delay of 2;
    // equal durations need no wrapper.
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(action2, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(action1, DelayTime::create(d2 - d1));
    }
    // A wrapper that Sequence refused to build is null here. Nothing has been stored yet, so a
    // failed init leaves both slots as they were.
    if (!one || !two || !mayHold("Spawn", Holding::two(one, two, true))) {
        return false;
    }
    initWithDuration(d1 > d2 ? d1 : d2);
    holdInSlots(_one, one, _two, two);
    return true;
}

Spawn::~Spawn()
{
    dropSlot(0, _one);
    dropSlot(1, _two);
}

Spawn* Spawn::clone() const
{
    if (!_one || !_two) {
        return nullptr;
    }
    // Copies the padded parts, delay included, so their durations already match up to rounding.
    return createWithTwoActions(_one->clone(), _two->clone());
}

Spawn* Spawn::reverse() const
{
    if (!_one || !_two) {
        return nullptr;
    }
    return createWithTwoActions(_one->reverse(), _two->reverse());
}

void Spawn::startWithTarget(Node* target)
{
    if (!target) {
        log("Spawn::startWithTarget error: target is nullptr!");
        return;
    }
    if (!_one || !_two) {
        log("Spawn::startWithTarget error: _one or _two is nullptr!");
        return;
    }
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop()
{
    if (_one) {
        _one->stop();
    }
    if (_two) {
        _two->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t)
{
    // Both parts draw on this one budget, which is also shared with an enclosing composite's
    // update.
    UpdateBudget::Scope budget;
    if (_one) {
        updateHeld(_one, t);
        // Work left in the first part waits for the next update, and so
        // does the second part.
        if (UpdateBudget::leftWork()) {
            return;
        }
    }
    if (_two) {
        updateHeld(_two, t);
    }
}

} // namespace e2d
