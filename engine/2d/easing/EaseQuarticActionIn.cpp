#include "2d/easing/EaseQuarticActionIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuarticActionIn* EaseQuarticActionIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuarticActionIn();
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

EaseQuarticActionIn* EaseQuarticActionIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuarticActionIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuarticActionIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuarticActionIn::update(float time)
{
    _inner->update(tweenfunc::quartEaseIn(time));
}

} // namespace e2d
