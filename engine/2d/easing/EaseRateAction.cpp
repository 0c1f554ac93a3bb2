#include "2d/easing/EaseRateAction.h"

#include <new>

namespace e2d {

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseRateAction();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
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
