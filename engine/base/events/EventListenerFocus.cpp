/*
 * Turns a focus event into a call of onFocusChanged with the two widgets unpacked from it, after
 * checking that the event really is of type FOCUS.
 */
#include "base/events/EventListenerFocus.h"

#include "base/Log.h"
#include "base/events/EventFocus.h"

#include <new>

namespace e2d {

const std::string EventListenerFocus::LISTENER_ID = "__cc_focus_event";

EventListenerFocus* EventListenerFocus::create()
{
    auto* listener = new (std::nothrow) EventListenerFocus();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerFocus::init()
{
    // The callback is looked up at each event, so it can be assigned or replaced after create()
    // returns.
    auto wrapper = [this](Event* event) {
        if (event->getType() != Event::Type::FOCUS) {
            log("EventListenerFocus: ignored an event of type %d, expected a focus event",
                static_cast<int>(event->getType()));
            return;
        }
        auto* focusEvent = static_cast<EventFocus*>(event);
        if (onFocusChanged)
            onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, wrapper);
}

EventListenerFocus* EventListenerFocus::clone()
{
    // A fresh listener is built first so that its wrapper refers to the copy, not to this object.
    auto* listener = create();
    if (listener)
        listener->onFocusChanged = onFocusChanged;
    return listener;
}

} // namespace e2d
