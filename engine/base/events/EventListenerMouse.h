#pragma once
// Mouse buttons, moves and scrolls, filed under "__cc_mouse". Always
// available: a listener without callbacks simply does nothing.

#include "base/events/EventListener.h"
#include "base/events/EventMouse.h"

namespace e2d {

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerMouse* create();

    bool checkAvailable() override { return true; }
    EventListenerMouse* clone() override;

    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

} // namespace e2d
