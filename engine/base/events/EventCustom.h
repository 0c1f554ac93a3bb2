#pragma once
// A named notification; the name is also the listener ID it is dispatched
// under. Other subsystems derive their own events from it.

#include "base/events/Event.h"

#include <string>

namespace e2d {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    const std::string& getEventName() const { return _eventName; }

protected:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace e2d
