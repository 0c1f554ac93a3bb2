#include "2d/easing/EaseSineInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseSineInOut* EaseSineInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseSineInOut();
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

EaseSineInOut* EaseSineInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseSineInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseSineInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseSineInOut::update(float time)
{
    _inner->update(tweenfunc::sineEaseInOut(time));
}

} // namespace e2d
