/*
 * Builds listeners for single touches, whose state is four phase callbacks, a list of claimed
 * touches and a swallow flag, all of which a clone takes over.
 */
#include "base/events/EventListenerTouchOneByOne.h"

#include <new>

namespace e2d {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init()
{
    // The dispatcher calls the touch callbacks itself.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    auto* listener = create();
    if (listener) {
        listener->onTouchBegan = onTouchBegan;
        listener->onTouchMoved = onTouchMoved;
        listener->onTouchEnded = onTouchEnded;
        listener->onTouchCancelled = onTouchCancelled;
        // The vector is copied but the touches are shared pointers into the same objects: a copy
        // made in mid-gesture already counts them as claimed, and the two lists then change
        // independently.
        listener->_claimedTouches = _claimedTouches;
        listener->_needSwallow = _needSwallow;
    }
    return listener;
}

} // namespace e2d
