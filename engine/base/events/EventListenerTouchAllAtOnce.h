#pragma once
// Whole batches of touches, filed under "__cc_touch_all_at_once"; the batch
// lacks the touches a swallowing one-by-one listener claimed.

#include "base/events/EventListener.h"

#include <vector>

namespace e2d {

class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchAllAtOnce* create();

    // A listener that hands each phase to the target's own onTouchesBegan,
    // onTouchesMoved, onTouchesEnded and onTouchesCancelled.
    template <typename Target> static EventListenerTouchAllAtOnce* createForwardingTo(Target* target)
    {
        using Touches = const std::vector<Touch*>&;
        EventListenerTouchAllAtOnce* listener = create();
        if (!listener)
            return nullptr;
        listener->onTouchesBegan = [target](Touches t, Event* e) { target->onTouchesBegan(t, e); };
        listener->onTouchesMoved = [target](Touches t, Event* e) { target->onTouchesMoved(t, e); };
        listener->onTouchesEnded = [target](Touches t, Event* e) { target->onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [target](Touches t, Event* e) { target->onTouchesCancelled(t, e); };
        return listener;
    }

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace e2d
