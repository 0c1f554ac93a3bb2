#include "2d/actions/Repeat.h"

#include "2d/actions/ActionInstant.h"
#include "base/Log.h"
#include "base/RefMaking.h"

#include <cfloat>
#include <cmath>

namespace e2d {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times)
{
    return initAutoreleased(new Repeat(), [&](Repeat* made) { return made->initWithAction(action, times); });
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times)
{
    if (!action) {
        log("Repeat::initWithAction error: action is nullptr!");
        return false;
    }
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    setInnerAction(action);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    assignRetained(_innerAction, action);
}

Repeat::~Repeat()
{
    if (_innerAction) {
        _innerAction->release();
    }
}

Repeat* Repeat::clone() const
{
    if (!_innerAction) {
        return nullptr;
    }
    return create(_innerAction->clone(), _times);
}

Repeat* Repeat::reverse() const
{
    if (!_innerAction) {
        return nullptr;
    }
    return create(_innerAction->reverse(), _times);
}

void Repeat::startWithTarget(Node* target)
{
    _total = 0;
    _nextDt = _innerAction->getDuration() / _duration;
    ActionInterval::startWithTarget(target);
    _innerAction->startWithTarget(target);
}

void Repeat::stop()
{
    _innerAction->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const
{
    return _total == _times;
}

void Repeat::updateWithoutDuration()
{
    while (_total < _times) {
        updateHeld(_innerAction, 1.0f);
        ++_total;
        _innerAction->stop();
        if (_total < _times) {
            _innerAction->startWithTarget(_target);
        }
    }
}

void Repeat::update(float t)
{
    const float innerShare = _innerAction->getDuration() / _duration;
    if (_times > 0 && !(_innerAction->getDuration() > 0.0f)) {
        updateWithoutDuration();
        return;
    }

    if (t >= _nextDt) {
        while (_total < _times) {
            updateHeld(_innerAction, 1.0f);
            ++_total;
            _innerAction->stop();
            _innerAction->startWithTarget(_target);
            _nextDt = innerShare * static_cast<float>(_total + 1);
            if (t < _nextDt) {
                break;
            }
        }

        // Rounding may leave the final boundary a hair above 1.
        if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
            updateHeld(_innerAction, 1.0f);
            ++_total;
        }

        if (_actionInstant) {
            return;
        }
        if (_total == _times) {
            _innerAction->stop();
        } else {
            updateHeld(_innerAction, t - (_nextDt - innerShare));
        }
    } else {
        updateHeld(_innerAction, std::fmod(t * static_cast<float>(_times), 1.0f));
    }
}

} // namespace e2d
