#include "world/LoadEvent.h"

namespace e2d {

LoadEvent* LoadEvent::create(const std::string& path, Callback callback)
{
    auto* event = new LoadEvent(path, std::move(callback));
    event->autorelease();
    return event;
}

void LoadEvent::fire(Texture2D* texture)
{
    if (!_armed || _fired || !_callback)
        return;
    _fired = true;
    // Hold ourselves and the callback: it may disarm or drop this event.
    retain();
    Callback callback = _callback;
    callback(texture);
    release();
}

} // namespace e2d
