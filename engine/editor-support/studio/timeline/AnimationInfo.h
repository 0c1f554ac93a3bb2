#pragma once
// A named frame range of a timeline animation; the timeline plays it by name.

#include <functional>
#include <string>

namespace studio {
namespace timeline {

struct AnimationInfo {
    AnimationInfo() = default;
    AnimationInfo(const std::string& otherName, int otherStartIndex, int otherEndIndex)
        : name(otherName), startIndex(otherStartIndex), endIndex(otherEndIndex)
    {
    }

    std::string name;
    int startIndex = 0;
    int endIndex = 0;
    // Called when a play of the range reaches its end frame; may be empty.
    std::function<void()> endCallback;
};

} // namespace timeline
} // namespace studio
