/*
 * Routes a mouse event to one of four callbacks according to its mouse event type, after checking
 * that the event itself is of type MOUSE.
 */
#include "base/events/EventListenerMouse.h"

#include "base/Log.h"

#include <new>

namespace e2d {

const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";

EventListenerMouse* EventListenerMouse::create()
{
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerMouse::init()
{
    // Because the callbacks are read through this at dispatch time, they may be set after
    // create(), and each may be left empty on its own.
    auto wrapper = [this](Event* event) {
        if (event->getType() != Event::Type::MOUSE) {
            log("EventListenerMouse: ignored an event of type %d, expected a mouse event",
                static_cast<int>(event->getType()));
            return;
        }
        auto* mouseEvent = static_cast<EventMouse*>(event);
        switch (mouseEvent->getMouseEventType()) {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            if (onMouseDown)
                onMouseDown(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            if (onMouseUp)
                onMouseUp(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            if (onMouseMove)
                onMouseMove(mouseEvent);
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            if (onMouseScroll)
                onMouseScroll(mouseEvent);
            break;
        // MOUSE_NONE lands here, as does a value outside the enumeration, and no callback runs.
        default:
            break;
        }
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, wrapper);
}

EventListenerMouse* EventListenerMouse::clone()
{
    // The copy gets a wrapper of its own from create(); then the four callbacks are copied, so
    // later changes to one listener's callbacks leave the other's alone.
    auto* listener = create();
    if (listener) {
        listener->onMouseDown = onMouseDown;
        listener->onMouseUp = onMouseUp;
        listener->onMouseMove = onMouseMove;
        listener->onMouseScroll = onMouseScroll;
    }
    return listener;
}

} // namespace e2d
