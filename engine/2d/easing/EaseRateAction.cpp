#include "2d/easing/EaseRateAction.h"

#include "2d/easing/EaseCurveMembers.h"

#include <new>

namespace e2d {

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate)
{
    return easecurve::initialised(new (std::nothrow) EaseRateAction(), action, rate);
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action)) {
        return false;
    }
    _rate = rate;
    return true;
}

} // namespace e2d
