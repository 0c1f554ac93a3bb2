/*
 * Stores the two ends and takes the span at start; before that _delta is 0 and valueAt gives `to`.
 */
#include "2d/actions/ActionFromTo.h"

namespace e2d {

bool ActionFromTo::initWithRange(float duration, float from, float to)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _from = from;
    _to = to;
    return true;
}

void ActionFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _delta = _to - _from;
}

} // namespace e2d
