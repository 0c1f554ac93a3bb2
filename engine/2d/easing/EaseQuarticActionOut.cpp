#include "2d/easing/EaseQuarticActionOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuarticActionOut* EaseQuarticActionOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuarticActionOut();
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

EaseQuarticActionOut* EaseQuarticActionOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuarticActionOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuarticActionOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuarticActionOut::update(float time)
{
    _inner->update(tweenfunc::quartEaseOut(time));
}

} // namespace e2d
