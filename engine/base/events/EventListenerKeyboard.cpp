/*
 * Splits keyboard events into presses and releases and passes the key code with the original event
 * to the matching callback, provided the event's type is KEYBOARD.
 */
#include "base/events/EventListenerKeyboard.h"

#include "base/Log.h"

#include <new>

namespace e2d {

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init()
{
    auto wrapper = [this](Event* event) {
        // A script can post any event under any name; never cast blindly.
        if (event->getType() != Event::Type::KEYBOARD) {
            log("EventListenerKeyboard: ignored an event of type %d, expected a keyboard event",
                static_cast<int>(event->getType()));
            return;
        }
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // A press without onKeyPressed ends here; it does not fall through to onKeyReleased.
        if (keyboardEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyboardEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyboardEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, wrapper);
}

bool EventListenerKeyboard::checkAvailable()
{
    // One callback is enough: with only onKeyReleased set the listener is available, and presses
    // are dropped silently.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    // create() binds the new wrapper to the copy, so only the callbacks need carrying over. A
    // failed creation is returned as null.
    auto* listener = create();
    if (listener) {
        listener->onKeyPressed = onKeyPressed;
        listener->onKeyReleased = onKeyReleased;
    }
    return listener;
}

} // namespace e2d
