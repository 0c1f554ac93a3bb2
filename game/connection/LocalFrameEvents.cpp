#include "connection/LocalFrameEvents.h"

#include <vector>

int LocalFrameEvents::addHook(const std::string& eventName, std::function<void()> hook)
{
    int handle = nextHandle_++;
    hooks_[handle] = Hook{eventName, std::move(hook)};
    return handle;
}

void LocalFrameEvents::removeHook(int handle)
{
    hooks_.erase(handle);
}

void LocalFrameEvents::send(const std::string& eventName)
{
    // A hook may add or remove hooks; walk the handles present at the start.
    std::vector<int> handles;
    for (const auto& entry : hooks_) {
        if (entry.second.eventName == eventName) {
            handles.push_back(entry.first);
        }
    }
    for (int handle : handles) {
        auto it = hooks_.find(handle);
        if (it != hooks_.end()) {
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
