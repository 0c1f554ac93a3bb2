/*
 * Gives a listener its starting state, enabled but unregistered, and accepts it as available only
 * when the base callback is set.
 */
#include "base/events/EventListener.h"

namespace e2d {

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = false;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    return static_cast<bool>(_onEvent);
}

} // namespace e2d
