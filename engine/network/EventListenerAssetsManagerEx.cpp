/*
 * Ties a callback to one updater's events: create makes the listener, init hands the base class a
 * wrapper under that updater's event name, and the wrapper casts each event before passing it on.
 */
#include "network/EventListenerAssetsManagerEx.h"

#include "network/EventAssetsManagerEx.h"

#include <new>

namespace e2d {
namespace extension {

EventListenerAssetsManagerEx::EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx::~EventListenerAssetsManagerEx() = default;

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::create(AssetsManagerEx* assetsManagerEx,
                                                                   const Callback& callback)
{
    auto* listener = new (std::nothrow) EventListenerAssetsManagerEx();
    if (listener && listener->init(assetsManagerEx, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAssetsManagerEx::init(const AssetsManagerEx* assetsManagerEx, const Callback& callback)
{
    _assetsManagerEx = assetsManagerEx;
    _onAssetsManagerExEvent = callback;
    // The wrapper captures this and reads the callback member at each event, so it must not
    // outlive the listener. The dynamic_cast turns an event of another type into null, which the
    // callback then receives.
    auto wrapper = [this](EventCustom* event) {
        if (_onAssetsManagerExEvent)
            _onAssetsManagerExEvent(dynamic_cast<EventAssetsManagerEx*>(event));
    };
    return EventListenerCustom::init(assetsManagerEventName(assetsManagerEx), wrapper);
}

bool EventListenerAssetsManagerEx::checkAvailable()
{
    return EventListenerCustom::checkAvailable() && _assetsManagerEx != nullptr && _onAssetsManagerExEvent;
}

EventListenerAssetsManagerEx* EventListenerAssetsManagerEx::clone()
{
    // The cast only satisfies create's parameter type; init takes the pointer back as const.
    return create(const_cast<AssetsManagerEx*>(_assetsManagerEx), _onAssetsManagerExEvent);
}

} // namespace extension
} // namespace e2d
