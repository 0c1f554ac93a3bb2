#include "connection/LocalFrameEvents.h"

#include <vector>

namespace e2d {

int LocalFrameEvents::addHook(const std::string& eventName, std::function<void()> hook)
{
    int handle = _nextHandle++;
    _hooks[handle] = Hook{eventName, std::move(hook)};
    return handle;
}

void LocalFrameEvents::removeHook(int handle)
{
    _hooks.erase(handle);
}

void LocalFrameEvents::send(const std::string& eventName)
{
    // A hook may add or remove hooks; walk the handles present at the start.
    std::vector<int> handles;
    for (const auto& entry : _hooks) {
        if (entry.second.eventName == eventName) {
            handles.push_back(entry.first);
        }
    }
    for (int handle : handles) {
        auto it = _hooks.find(handle);
        if (it != _hooks.end()) {
            auto hook = it->second.hook; // the hook may remove itself
            hook();
        }
    }
}

LocalFrameEvents& LocalFrameEvents::shared()
{
    static LocalFrameEvents events;
    return events;
}

} // namespace e2d
