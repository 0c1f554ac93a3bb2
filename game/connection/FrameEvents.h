#pragma once
// Seam: the frame hook. The connection manager hooks two of the director's
// frame events: "director_before_update" (stamp the frame start) and
// "director_after_draw" (flush and dispatch). The engine's event dispatcher
// provides them through an adapter (custom listeners at fixed priority -1);
// LocalFrameEvents stands in until then and in tests. Main thread only.

#include <functional>
#include <string>

namespace e2d {

class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // Calls hook every time the named event is sent. Returns a handle.
    virtual int addHook(const std::string& eventName, std::function<void()> hook) = 0;
    virtual void removeHook(int handle) = 0;
};

} // namespace e2d
