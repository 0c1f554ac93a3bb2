/*
 * Builds listeners for whole touch batches, which register no wrapper function and keep their
 * behaviour entirely in four public callbacks, one per touch phase.
 */
#include "base/events/EventListenerTouchAllAtOnce.h"

#include <new>

namespace e2d {

const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init()
{
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // Any single phase is enough, so a listener with only onTouchesEnded set is available; a
    // caller must still test each callback before calling it.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    auto* listener = create();
    if (listener) {
        listener->onTouchesBegan = onTouchesBegan;
        listener->onTouchesMoved = onTouchesMoved;
        listener->onTouchesEnded = onTouchesEnded;
        listener->onTouchesCancelled = onTouchesCancelled;
    }
    return listener;
}

} // namespace e2d
