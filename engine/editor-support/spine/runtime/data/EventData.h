#pragma once
// A named event of the skeleton data with its default values.

#include <string>

namespace spine {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    // A sound the event plays, from the skeleton's audio folder (empty:
    // none), at this volume (0..1) and balance (-1 left .. 1 right).
    std::string audioPath;
    float volume = 1.0f;
    float balance = 0.0f;
};

} // namespace spine
