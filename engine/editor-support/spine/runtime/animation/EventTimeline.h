#pragma once
// Events keyed in time. Applying reports the events whose time lies in
// (lastTime, time]; when time wrapped round a loop (lastTime > time) it
// reports those after lastTime and then those up to time.

#include "editor-support/spine/runtime/animation/Timeline.h"
#include "editor-support/spine/runtime/animation/spEvent.h"

#include <memory>

namespace spine {

class EventTimeline : public Timeline {
public:
    EventTimeline() = default;

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    TimelineKind getKind() const override { return TimelineKind::Event; }
    float getDuration() const override { return _events.empty() ? 0.0f : _events.back()->time; }

    // Events are added in time order.
    void addEvent(std::unique_ptr<spEvent> event) { _events.push_back(std::move(event)); }
    std::size_t getEventCount() const { return _events.size(); }

private:
    std::vector<std::unique_ptr<spEvent>> _events;
};

} // namespace spine
