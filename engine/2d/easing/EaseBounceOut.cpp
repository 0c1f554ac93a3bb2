#include "2d/easing/EaseBounceOut.h"

#include "2d/easing/EaseBounceIn.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseBounceOut* EaseBounceOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseBounceOut();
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

EaseBounceOut* EaseBounceOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseBounceOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseBounceIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseBounceOut::update(float time)
{
    _inner->update(tweenfunc::bounceEaseOut(time));
}

} // namespace e2d
