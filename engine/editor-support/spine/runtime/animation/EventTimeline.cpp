/*
 * Hands the caller pointers to the events passed since the previous application, while the
 * timeline keeps owning them.
 */
#include "editor-support/spine/runtime/animation/EventTimeline.h"

namespace spine {

void EventTimeline::apply(Skeleton&, float lastTime, float time, std::vector<spEvent*>* events, float, MixBlend,
                          MixDirection) const
{
    if (!events)
        return;
    if (lastTime > time) {
        for (const auto& event : _events)
            if (event->time > lastTime)
                events->push_back(event.get());
        // Lets the second pass start over from the beginning: going from 0.9 to 0.2 reports a key
        // at 0.95, then those at 0 and 0.1.
        lastTime = -1.0f;
    }
    for (const auto& event : _events) {
        // Stopping here relies on the events being stored in time order.
        if (event->time > time)
            break;
        if (event->time > lastTime)
            events->push_back(event.get());
    }
}

} // namespace spine
