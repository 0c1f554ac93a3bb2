#include "2d/easing/EaseBounceIn.h"

#include "2d/easing/EaseBounceOut.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBounceIn* EaseBounceIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBounceIn();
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

EaseBounceIn* EaseBounceIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBounceIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBounceOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBounceIn::update(float time)
{
    _inner->update(tweenfunc::bounceEaseIn(time));
}

} // namespace e2d
