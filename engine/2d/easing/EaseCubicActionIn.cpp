#include "2d/easing/EaseCubicActionIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCubicActionIn* EaseCubicActionIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCubicActionIn();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseCubicActionIn* EaseCubicActionIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCubicActionIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCubicActionIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCubicActionIn::update(float time)
{
    _inner->update(tweenfunc::cubicEaseIn(time));
}

} // namespace e2d
