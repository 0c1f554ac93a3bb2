/*
 * Wraps the caller's callback in a type-checking function and hands that wrapper to the base
 * listener under the event name, so the callback runs only for events whose type is CUSTOM.
 */
#include "base/events/EventListenerCustom.h"

#include "base/Log.h"
#include "base/events/EventCustom.h"

#include <new>

namespace e2d {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    // The wrapper captures this and reads _onCustomEvent when an event arrives, so it serves only
    // the object that built it.
    auto wrapper = [this](Event* event) {
        // A custom listener named like a built-in ID would otherwise receive
        // a keyboard or mouse event cast to a custom one.
        if (event->getType() != Event::Type::CUSTOM) {
            log("EventListenerCustom: ignored an event of type %d under \"%s\", expected a custom event",
                static_cast<int>(event->getType()), _listenerID.c_str());
            return;
        }
        if (_onCustomEvent)
            _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, wrapper);
}

bool EventListenerCustom::checkAvailable()
{
    return EventListener::checkAvailable() && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    // Going through create() gives the copy its own wrapper; a copied one would still point at
    // this listener. The result is null if creation fails.
    return create(_listenerID, _onCustomEvent);
}

} // namespace e2d
