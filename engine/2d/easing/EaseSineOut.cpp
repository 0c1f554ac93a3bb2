#include "2d/easing/EaseSineOut.h"

#include "2d/easing/EaseSineIn.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseSineOut* EaseSineOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseSineOut();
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

EaseSineOut* EaseSineOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseSineOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseSineIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseSineOut::update(float time)
{
    _inner->update(tweenfunc::sineEaseOut(time));
}

} // namespace e2d
