#include "world/LoadEvent.h"

LoadEvent* LoadEvent::create(const std::string& path, Callback callback)
{
    auto* event = new LoadEvent(path, std::move(callback));
    event->autorelease();
    return event;
}

void LoadEvent::fire(e2d::Texture2D* texture)
{
    if (!armed_ || fired_ || !callback_)
        return;
    fired_ = true;
    // Hold ourselves and the callback: it may disarm or drop this event.
    retain();
    Callback callback = callback_;
    callback(texture);
    release();
}
