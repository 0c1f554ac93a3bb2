/*
 * Turns frame hooks into custom event listeners known by integer handles; a listener stays
 * retained here from addHook until removeHook, which the destructor also uses for those left over.
 */
#include "connection/DispatcherFrameEvents.h"

#include "base/Log.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"

namespace e2d {

DispatcherFrameEvents::DispatcherFrameEvents(EventDispatcher* dispatcher) : _dispatcher(dispatcher)
{
    _dispatcher->retain();
}

DispatcherFrameEvents::~DispatcherFrameEvents()
{
    while (!_listeners.empty()) {
        // removeHook erases the entry, so begin() is fetched anew on each pass and the loop ends.
        removeHook(_listeners.begin()->first);
    }
    _dispatcher->release();
}

int DispatcherFrameEvents::addHook(const std::string& eventName, std::function<void()> hook)
{
    auto* listener = EventListenerCustom::create(eventName, [hook = std::move(hook)](EventCustom*) { hook(); });
    if (listener == nullptr) {
        log("DispatcherFrameEvents: refused hook on \"%s\": no listener could be made", eventName.c_str());
        // Never a real handle, as numbering starts at 1.
        return 0;
    }
    listener->retain();
    _dispatcher->addEventListenerWithFixedPriority(listener, kHookPriority);
    const int handle = _nextHandle++;
    _listeners[handle] = listener;
    return handle;
}

void DispatcherFrameEvents::removeHook(int handle)
{
    auto it = _listeners.find(handle);
    if (it == _listeners.end()) {
        return;
    }
    EventListenerCustom* listener = it->second;
    _listeners.erase(it);
    _dispatcher->removeEventListener(listener);
    // Released last, so the listener is still alive while the dispatcher removes it.
    listener->release();
}

} // namespace e2d
