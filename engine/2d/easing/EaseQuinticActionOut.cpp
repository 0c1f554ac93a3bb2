#include "2d/easing/EaseQuinticActionOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuinticActionOut* EaseQuinticActionOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuinticActionOut();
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

EaseQuinticActionOut* EaseQuinticActionOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuinticActionOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuinticActionOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuinticActionOut::update(float time)
{
    _inner->update(tweenfunc::quintEaseOut(time));
}

} // namespace e2d
