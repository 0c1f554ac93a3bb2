#pragma once
// Frame events sent by hand: a test or a headless loop calls send with the
// event name at the point of the frame where the director would.

#include "connection/FrameEvents.h"

#include <map>

namespace e2d {

class LocalFrameEvents : public FrameEvents {
public:
    int addHook(const std::string& eventName, std::function<void()> hook) override;
    void removeHook(int handle) override;
    // Calls the hooks of eventName in the order they were added.
    void send(const std::string& eventName);

    static LocalFrameEvents& shared();

private:
    struct Hook {
        std::string eventName;
        std::function<void()> hook;
    };
    std::map<int, Hook> _hooks;
    int _nextHandle = 1;
};

} // namespace e2d
