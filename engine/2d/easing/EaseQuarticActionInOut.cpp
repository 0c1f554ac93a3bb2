#include "2d/easing/EaseQuarticActionInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuarticActionInOut* EaseQuarticActionInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuarticActionInOut();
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

EaseQuarticActionInOut* EaseQuarticActionInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuarticActionInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuarticActionInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuarticActionInOut::update(float time)
{
    _inner->update(tweenfunc::quartEaseInOut(time));
}

} // namespace e2d
