/*
 * Turns an action's time into a percentage for a timer. startWithTarget casts the target once and
 * keeps the result, and update blends linearly between the two ends that the subclasses fill in.
 */
#include "2d/draw/ProgressAction.h"

#include "2d/draw/ProgressTimer.h"
#include "base/Log.h"

#include <cmath>

namespace e2d {

void ProgressAction::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    if (target && !_timer)
        log("%s::startWithTarget: target %p refused: it is not a progress timer", _name, static_cast<void*>(target));
}

void ProgressAction::update(float time)
{
    if (!_timer || !_target)
        return;
    // From 20 to 80 at time 0.25 gives 35. A time outside 0 to 1 runs past the ends, and
    // setPercentage then clamps.
    const float percentage = _from + (_to - _from) * time;
    if (std::isnan(percentage)) {
        // An action of no number never ends: said once, not every frame.
        if (!_nanRefused)
            log("%s::update: percentage nan refused (from %g to %g at %g): the timer stays at %g; not said again "
                "for this action",
                _name, static_cast<double>(_from), static_cast<double>(_to), static_cast<double>(time),
                static_cast<double>(_timer->getPercentage()));
        _nanRefused = true;
        return;
    }
    _timer->setPercentage(percentage);
}

} // namespace e2d
