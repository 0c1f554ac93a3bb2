#pragma once
// The frame hooks over the engine's event dispatcher: each hook is a custom
// event listener on the director's frame event, at fixed priority -1 so it
// runs before the listeners added with the default priority. Install it in
// MsgManagerSeams::frameEvents. Main thread only; it keeps the dispatcher
// alive and removes the hooks left when it goes.

#include "connection/FrameEvents.h"

#include <map>

namespace e2d {

class EventDispatcher;
class EventListenerCustom;

class DispatcherFrameEvents : public FrameEvents {
public:
    static constexpr int kHookPriority = -1;

    explicit DispatcherFrameEvents(EventDispatcher* dispatcher);
    ~DispatcherFrameEvents() override;
    DispatcherFrameEvents(const DispatcherFrameEvents&) = delete;
    DispatcherFrameEvents& operator=(const DispatcherFrameEvents&) = delete;

    int addHook(const std::string& eventName, std::function<void()> hook) override;
    // Safe from inside a dispatch of the hook's own event.
    void removeHook(int handle) override;

private:
    EventDispatcher* _dispatcher;
    std::map<int, EventListenerCustom*> _listeners; // retained here
    int _nextHandle = 1;
};

} // namespace e2d
