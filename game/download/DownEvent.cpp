/*
 * Ties a file name to a callback in a reference-counted event.
 */
#include "download/DownEvent.h"

namespace e2d {

DownEvent* DownEvent::create(const std::string& file, Callback callback)
{
    auto* event = new DownEvent(file, std::move(callback));
    event->autorelease();
    return event;
}

bool DownEvent::wantsCall() const
{
    // The queue's list accounts for one reference; a second means another holder.
    return isArmed() || getReferenceCount() > 1;
}

void DownEvent::call()
{
    if (_callback)
        _callback(_fileName);
}

} // namespace e2d
