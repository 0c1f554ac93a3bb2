/*
 * Creates and initialises an ease that carries a rate for its subclasses' curves.
 */
#include "2d/easing/EaseRateAction.h"

#include <new>

namespace e2d {

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate)
{
    return initialised(new (std::nothrow) EaseRateAction(), action, rate);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    // A refused action leaves the rate at its previous value.
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _rate = rate;
    return true;
}

} // namespace e2d
