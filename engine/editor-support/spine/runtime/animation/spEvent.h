#pragma once
// An event key of an animation: fired to the animation state's listener when
// the track's time passes it.

#include <string>

namespace spine {

struct EventData;

struct spEvent {
    const EventData* data = nullptr;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    // Of the event's sound (see EventData).
    float volume = 1.0f;
    float balance = 0.0f;
};

} // namespace spine
