#include "connection/DispatcherFrameEvents.h"

#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"

DispatcherFrameEvents::DispatcherFrameEvents(e2d::EventDispatcher* dispatcher) : dispatcher_(dispatcher)
{
    dispatcher_->retain();
}

DispatcherFrameEvents::~DispatcherFrameEvents()
{
    while (!listeners_.empty()) {
        removeHook(listeners_.begin()->first);
    }
    dispatcher_->release();
}

int DispatcherFrameEvents::addHook(const std::string& eventName, std::function<void()> hook)
{
    auto* listener =
        e2d::EventListenerCustom::create(eventName, [hook = std::move(hook)](e2d::EventCustom*) { hook(); });
    if (listener == nullptr) {
        e2d::log("DispatcherFrameEvents: refused hook on \"%s\": no listener could be made", eventName.c_str());
        return 0;
    }
    listener->retain();
    dispatcher_->addEventListenerWithFixedPriority(listener, kHookPriority);
    const int handle = nextHandle_++;
    listeners_[handle] = listener;
    return handle;
}

void DispatcherFrameEvents::removeHook(int handle)
{
    auto it = listeners_.find(handle);
    if (it == listeners_.end()) {
        return;
    }
    e2d::EventListenerCustom* listener = it->second;
    listeners_.erase(it);
    dispatcher_->removeEventListener(listener);
    listener->release();
}
