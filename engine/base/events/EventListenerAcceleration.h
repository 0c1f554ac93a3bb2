#pragma once
// Accelerometer samples, filed under "__cc_acceleration". Always available; a
// listener without a callback skips the call.

#include "base/events/Acceleration.h"
#include "base/events/EventListener.h"

namespace e2d {

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override { return true; }
    EventListenerAcceleration* clone() override;

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);
};

} // namespace e2d
