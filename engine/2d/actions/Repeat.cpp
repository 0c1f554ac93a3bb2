#include "2d/actions/Repeat.h"

#include "2d/actions/ActionInstant.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "math/TruncatedInt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace e2d {

namespace {

// The repetitions the outermost update running on this thread may still
// play, and the action updates they may still reach; the repeats nested in
// it draw on the same counts.
thread_local unsigned int tl_repetitionsLeft = 0;
thread_local std::uint64_t tl_repetitionWorkLeft = 0;
thread_local unsigned int tl_updateDepth = 0;

class RepetitionBudget {
public:
    RepetitionBudget()
    {
        if (tl_updateDepth++ == 0) {
            tl_repetitionsLeft = Repeat::kMostRepetitionsPerUpdate;
            tl_repetitionWorkLeft = Repeat::kMostRepetitionWorkPerUpdate;
        }
    }
    ~RepetitionBudget() { --tl_updateDepth; }
    RepetitionBudget(const RepetitionBudget&) = delete;
    RepetitionBudget& operator=(const RepetitionBudget&) = delete;

    // False once the update has played its share, in repetitions or in
    // the updates one more repetition (`work`) would reach.
    bool take(std::uint64_t work)
    {
        if (tl_repetitionsLeft == 0 || tl_repetitionWorkLeft < work) {
            return false;
        }
        --tl_repetitionsLeft;
        tl_repetitionWorkLeft -= work;
        return true;
    }
};

} // namespace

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
    if (!takeUpdateCost("Repeat", 1 + 4 * action->getUpdateCost())) {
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
    // One repetition updates, stops and starts the inner action; the last
    // may update it once more.
    if (action && !takeUpdateCost("Repeat", 1 + 4 * action->getUpdateCost())) {
        return;
    }
    assignRetained(_innerAction, action);
}

std::uint64_t Repeat::repetitionWork() const
{
    return 3 * _innerAction->getUpdateCost();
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
    _nextDt = repetitionShare();
    ActionInterval::startWithTarget(target);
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
    _innerAction->stop();
    ActionInterval::stop();
}

bool Repeat::isDone() const
{
    return _total == _times;
}

void Repeat::updateWithoutDuration()
{
    // Every repetition ends at once: past the bound, skip to the last one.
    RepetitionBudget budget;
    while (_total < _times) {
        const bool spent = !budget.take(repetitionWork());
        if (spent) {
            skipToLastEndedBy(1.0f);
        }
        updateHeld(_innerAction, 1.0f);
        ++_total;
        _innerAction->stop();
        if (_total < _times) {
            _innerAction->startWithTarget(_target);
        }
        if (spent) {
            break;
        }
    }
}

unsigned int Repeat::repetitionsEndedBy(float t) const
{
    if (t >= 1.0f) {
        return _times;
    }
    return std::min(_times, truncatedInt<unsigned int>(static_cast<double>(t) * _times));
}

void Repeat::skipToLastEndedBy(float t)
{
    const unsigned int ended = repetitionsEndedBy(t);
    if (ended <= _total + 1) {
        return;
    }
    log("Repeat::update: time %g ends repetition %u of %u, more than one update plays; %u repetitions before it "
        "skipped",
        static_cast<double>(t), ended, _times, ended - 1 - _total);
    _total = ended - 1;
}

void Repeat::update(float t)
{
    if (std::isnan(t)) {
        log("Repeat::update: time nan refused: it names no repetition; the repeat stays as it is");
        return;
    }
    if (_times > 0 && !(_innerAction->getDuration() > 0.0f)) {
        updateWithoutDuration();
        return;
    }

    const float innerShare = repetitionShare();
    if (t >= _nextDt) {
        RepetitionBudget budget;
        while (_total < _times) {
            const bool spent = !budget.take(repetitionWork());
            if (spent) {
                skipToLastEndedBy(t);
            }
            updateHeld(_innerAction, 1.0f);
            ++_total;
            _innerAction->stop();
            _innerAction->startWithTarget(_target);
            _nextDt = innerShare * static_cast<float>(_total + 1);
            // Past the bound the last repetition t ends was played; with
            // boundaries too close for a float to tell apart, the rest waits
            // for the next update.
            if (spent || t < _nextDt) {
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
        // Far below zero the product leaves the float range, and infinity
        // has no fractional part: such a time is the start of a repetition.
        const float progress = t * static_cast<float>(_times);
        updateHeld(_innerAction, std::isfinite(progress) ? std::fmod(progress, 1.0f) : 0.0f);
    }
}

} // namespace e2d
