/*
 * Maps the progress of the whole repeat onto one inner action that is stopped and restarted for
 * each repetition played. _total counts the repetitions finished and _nextDt is the progress at
 * which the current one ends; startWithTarget resets both and update advances them together. A
 * repetition is counted only once its final update has left no work, so an update cut short by the
 * budget can be resumed by the next one.
 */
#include "2d/actions/Repeat.h"

#include "2d/actions/ActionInstant.h"
#include "2d/actions/UpdateBudget.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "math/TruncatedInt.h"

#include <algorithm>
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
    // Checked before any field changes, so a refused action leaves the repeat as it was.
    if (!mayHold("Repeat", Holding::one(action, times))) {
        return false;
    }
    // An inner action of 2 seconds played 3 times makes a repeat of 6 seconds.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    _times = times;
    holdInSlot(0, _innerAction, action);
    _actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    _total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action)
{
    if (action == _innerAction || !mayHold("Repeat", Holding::one(action, _times))) {
        return;
    }
    holdInSlot(0, _innerAction, action);
}

Repeat::~Repeat()
{
    dropSlot(0, _innerAction);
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
    // A repeat whose inner action was taken away has nothing to play.
    if (!_innerAction) {
        log("Repeat::startWithTarget error: the repeat holds no action; it is not started");
        return;
    }
    _total = 0;
    // The first repetition ends after one share: with 2 of 6 seconds, at progress 1/3.
    _nextDt = repetitionShare();
    ActionInterval::startWithTarget(target);
    // The first repetition is started here, so the update loops only start the ones that follow.
    _innerAction->startWithTarget(target);
}

float Repeat::repetitionShare() const
{
    const float share = _innerAction->getDuration() / _duration;
    // A total duration past the float range leaves the inner action no
    // share of it; the repetitions still take equal parts of the progress.
    if (_times > 0 && !(share > 0.0f && std::isfinite(share))) {
        return static_cast<float>(1.0 / static_cast<double>(_times));
    }
    return share;
}

void Repeat::stop()
{
    if (_innerAction)
        _innerAction->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const
{
    // Decided by the count and not by elapsed time, so repetitions still waiting for budget keep
    // the repeat running.
    return !_innerAction || _total == _times;
}

void Repeat::updateWithoutDuration()
{
    // Every repetition ends at once.
    skipWhatNoGameMeans(1.0f, _times);
    while (_total < _times) {
        if (!UpdateBudget::mayHandOver(UpdateBudget::kHandOverCalls)) {
            return;
        }
        updateHeld(_innerAction, 1.0f);
        // Leaves before counting: the same repetition gets its final update again next time.
        if (UpdateBudget::leftWork()) {
            return;
        }
        ++_total;
        _innerAction->stop();
        // No restart after the last repetition, so the inner action ends up stopped.
        if (_total < _times) {
            _innerAction->startWithTarget(_target);
        }
    }
}

unsigned int Repeat::repetitionsEndedBy(float t) const
{
    if (t >= 1.0f) {
        return _times;
    }
    // Rounds down to whole repetitions: progress 0.5 of 5 gives 2.5, so 2 have ended. The product
    // is taken in double because a float cannot hold large counts exactly.
    return std::min(_times, truncatedInt<unsigned int>(static_cast<double>(t) * _times));
}

void Repeat::skipWhatNoGameMeans(float t, unsigned int ended)
{
    // With at most one repetition to play there is nothing before it to skip; past this test the
    // subtraction below cannot wrap around.
    if (ended <= _total + 1) {
        return;
    }
    const std::uint64_t repetitions = ended - _total;
    const std::uint64_t each = _innerAction->getTreeSize().work;
    // Dividing the limit avoids a product that could overflow. The limit is 16777216, so an inner
    // action of work 100 may catch up on 167772 repetitions; one more and all but the last are
    // skipped. The division needs a work of at least 1.
    if (repetitions <= kMostCatchUpWork / each) {
        return;
    }
    log("Repeat::update: time %g ends repetition %u of %u; playing the %u before it would take more than %llu "
        "action updates, so they are skipped",
        static_cast<double>(t), ended, _times, ended - 1 - _total, static_cast<unsigned long long>(kMostCatchUpWork));
    // One short of the ended count, so the caller's loop still plays that last repetition and
    // counts it itself.
    _total = ended - 1;
}

void Repeat::update(float t)
{
    // Comparisons with nan are false, so it would otherwise slip past the boundary test below.
    if (std::isnan(t)) {
        log("Repeat::update: time nan refused: it names no repetition; the repeat stays as it is");
        return;
    }
    if (!_innerAction) {
        return;
    }
    UpdateBudget::Scope budget;
    if (_times > 0 && !(_innerAction->getDuration() > 0.0f)) {
        updateWithoutDuration();
        return;
    }

    const float innerShare = repetitionShare();
    if (t >= _nextDt) {
        skipWhatNoGameMeans(t, repetitionsEndedBy(t));
        // A repetition the budget does not allow, or whose inner action left
        // work, waits for the next update with the count where it is.
        while (_total < _times) {
            if (!UpdateBudget::mayHandOver(UpdateBudget::kHandOverCalls)) {
                return;
            }
            updateHeld(_innerAction, 1.0f);
            if (UpdateBudget::leftWork()) {
                return;
            }
            ++_total;
            _innerAction->stop();
            _innerAction->startWithTarget(_target);
            // Computed from the count instead of adding a share each time, so rounding errors do
            // not pile up. With a share of 1/3, the boundary after the first repetition is 2/3.
            _nextDt = innerShare * static_cast<float>(_total + 1);
            if (t < _nextDt) {
                break;
            }
        }

        // Rounding may leave the final boundary a hair above 1.
        if (std::fabs(t - 1.0f) < FLT_EPSILON && _total < _times) {
            updateHeld(_innerAction, 1.0f);
            if (UpdateBudget::leftWork()) {
                return;
            }
            ++_total;
        }

        if (_actionInstant) {
            return;
        }
        // The loop restarts the inner action even after the final repetition, so it has to be
        // stopped once more.
        if (_total == _times) {
            _innerAction->stop();
        } else {
            updateHeld(_innerAction, t - (_nextDt - innerShare));
        }
    } else {
        // Far below zero the product leaves the float range, and infinity
        // has no fractional part: such a time is the start of a repetition.
        const float progress = t * static_cast<float>(_times);
        // No boundary was reached, so the fractional part is the progress within the current
        // repetition: 0.4 of 3 repetitions is 1.2, which gives 0.2.
        updateHeld(_innerAction, std::isfinite(progress) ? std::fmod(progress, 1.0f) : 0.0f);
    }
}

} // namespace e2d
