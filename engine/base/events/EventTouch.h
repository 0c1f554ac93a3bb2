#pragma once
// One batch of began, moved, ended or cancelled touches. The touches are not
// retained: the platform layer keeps them alive for the dispatch.

#include "base/events/Event.h"

#include <cstdint>
#include <vector>

namespace e2d {

class Touch;

class EventTouch : public Event {
public:
    // Room is reserved for this many; a batch may still hold more.
    static constexpr int MAX_TOUCHES = 15;

    enum class EventCode : std::int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch() : Event(Type::TOUCH) { _touches.reserve(MAX_TOUCHES); }

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace e2d
