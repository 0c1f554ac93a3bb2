#include "2d/easing/EaseCubicActionInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseCubicActionInOut* EaseCubicActionInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseCubicActionInOut();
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

EaseCubicActionInOut* EaseCubicActionInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseCubicActionInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseCubicActionInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseCubicActionInOut::update(float time)
{
    _inner->update(tweenfunc::cubicEaseInOut(time));
}

} // namespace e2d
