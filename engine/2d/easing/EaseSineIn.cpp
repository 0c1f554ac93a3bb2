#include "2d/easing/EaseSineIn.h"

#include "2d/easing/EaseSineOut.h"
#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseSineIn* EaseSineIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseSineIn();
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

EaseSineIn* EaseSineIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseSineIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseSineOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseSineIn::update(float time)
{
    _inner->update(tweenfunc::sineEaseIn(time));
}

} // namespace e2d
