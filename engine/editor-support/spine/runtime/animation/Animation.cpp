/*
 * Applies an animation's timelines in stored order at one shared time and gathers their property
 * ids for lookup.
 */
#include "editor-support/spine/runtime/animation/Animation.h"

#include <cmath>

namespace spine {

Animation::Animation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(name), _timelines(std::move(timelines)), _duration(duration)
{
    // Reads the member, as the parameter has been moved from.
    for (const auto& timeline : _timelines)
        _propertyIds.insert(timeline->getPropertyId());
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<spEvent*>* events,
                      float alpha, MixBlend blend, MixDirection direction) const
{
    if (loop && _duration > 0.0f) {
        time = std::fmod(time, _duration);
        // A lastTime of -1, meaning no earlier application, must stay unwrapped.
        if (lastTime > 0.0f)
            lastTime = std::fmod(lastTime, _duration);
    }
    for (const auto& timeline : _timelines)
        timeline->apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

} // namespace spine
