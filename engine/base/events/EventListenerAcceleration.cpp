/*
 * Adapts an acceleration callback to the generic event callback that the dispatcher calls,
 * checking the event type before the cast.
 */
#include "base/events/EventListenerAcceleration.h"

#include "base/Log.h"
#include "base/events/EventAcceleration.h"

#include <new>

namespace e2d {

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const std::function<void(Acceleration*, Event*)>& callback)
{
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback)
{
    // Reads onAccelerationEvent at call time, so assigning that member after the base init is
    // early enough, and an empty callback is skipped.
    auto wrapper = [this](Event* event) {
        if (event->getType() != Event::Type::ACCELERATION) {
            log("EventListenerAcceleration: ignored an event of type %d, expected an acceleration event",
                static_cast<int>(event->getType()));
            return;
        }
        if (onAccelerationEvent)
            onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAccelerationRecord(), event);
    };
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, wrapper))
        return false;
    onAccelerationEvent = callback;
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    // Going through create gives the new listener a wrapper bound to itself; a copied _onEvent
    // would still call into this one.
    return create(onAccelerationEvent);
}

} // namespace e2d
