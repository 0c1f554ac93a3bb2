#pragma once
// An accelerometer sample on the bus; the platform layer fills and posts it.

#include "base/events/Acceleration.h"
#include "base/events/Event.h"

namespace e2d {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION), _acc(acc) {}

    const Acceleration& getAcceleration() const { return _acc; }
    Acceleration* getAccelerationRecord() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace e2d
