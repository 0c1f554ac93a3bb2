#pragma once
// Touches one at a time, filed under "__cc_touch_one_by_one". The listener
// gets the moved, ended and cancelled calls only for touches its
// onTouchBegan accepted (claimed); a swallowing listener hides its claimed
// touches from every listener after it.

#include "base/events/EventListener.h"

#include <vector>

namespace e2d {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    // A listener that hands each phase to the target's own onTouchBegan,
    // onTouchMoved, onTouchEnded and onTouchCancelled (layers, input delegates).
    template <typename Target> static EventListenerTouchOneByOne* createForwardingTo(Target* target)
    {
        EventListenerTouchOneByOne* listener = create();
        if (!listener)
            return nullptr;
        listener->onTouchBegan = [target](Touch* t, Event* e) { return target->onTouchBegan(t, e); };
        listener->onTouchMoved = [target](Touch* t, Event* e) { target->onTouchMoved(t, e); };
        listener->onTouchEnded = [target](Touch* t, Event* e) { target->onTouchEnded(t, e); };
        listener->onTouchCancelled = [target](Touch* t, Event* e) { target->onTouchCancelled(t, e); };
        return listener;
    }

    bool checkAvailable() override { return static_cast<bool>(onTouchBegan); }
    // Copies the callbacks, the claimed touches and the swallow setting.
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touches whose began event this listener accepted (not retained).
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace e2d
