/*
 * Stores the elastic period only once ActionEase::initWithAction has accepted the action.
 */
#include "2d/easing/EaseElastic.h"

namespace e2d {

bool EaseElastic::initWithAction(ActionInterval* action, float period)
{
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _period = period;
    return true;
}

} // namespace e2d
