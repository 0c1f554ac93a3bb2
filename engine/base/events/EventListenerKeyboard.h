/*
 * Declares a listener whose two public callbacks are filled in after create(); the wrapper made by
 * init() picks one of them by the event's pressed state.
 */
#pragma once
// Key presses and releases, filed under "__cc_keyboard".

#include "base/events/EventKeyboard.h"
#include "base/events/EventListener.h"

namespace e2d {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace e2d
