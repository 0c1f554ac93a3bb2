#include "2d/easing/EaseCubicActionOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCubicActionOut* EaseCubicActionOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCubicActionOut();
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

EaseCubicActionOut* EaseCubicActionOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCubicActionOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCubicActionOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCubicActionOut::update(float time)
{
    _inner->update(tweenfunc::cubicEaseOut(time));
}

} // namespace e2d
