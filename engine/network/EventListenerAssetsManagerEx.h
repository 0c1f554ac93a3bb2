#pragma once
// Hears the events of one manifest-driven updater: it registers under the
// updater's event name (built from its address) and hands each event to the
// callback. A listener without an updater or a callback is not available,
// so the event dispatcher refuses it. Registering it is up to its creator.
//
// Main thread only.

#include "base/events/EventListenerCustom.h"

#include <functional>

namespace e2d {
namespace extension {

class AssetsManagerEx;
class EventAssetsManagerEx;

class EventListenerAssetsManagerEx : public EventListenerCustom {
public:
    using Callback = std::function<void(EventAssetsManagerEx*)>;

    // Autoreleased; null when init fails.
    static EventListenerAssetsManagerEx* create(AssetsManagerEx* assetsManagerEx, const Callback& callback);

    EventListenerAssetsManagerEx();
    ~EventListenerAssetsManagerEx() override;

    bool init(const AssetsManagerEx* assetsManagerEx, const Callback& callback);

    bool checkAvailable() override;
    EventListenerAssetsManagerEx* clone() override;

private:
    Callback _onAssetsManagerExEvent;
    const AssetsManagerEx* _assetsManagerEx = nullptr; // not retained
};

} // namespace extension
} // namespace e2d
