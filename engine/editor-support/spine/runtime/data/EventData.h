#pragma once
// A named event of the skeleton data with its default values.

#include <string>

namespace spine {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
};

} // namespace spine
