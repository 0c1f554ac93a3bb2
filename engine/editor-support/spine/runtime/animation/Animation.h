#pragma once
// A named set of timelines with a duration (the time of its last key).

#include "editor-support/spine/runtime/animation/Timeline.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace spine {

class Animation {
public:
    Animation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return _timelines; }
    // Whether one of its timelines keys that property.
    bool hasTimeline(long long propertyId) const { return _propertyIds.count(propertyId) != 0; }

    // Poses the skeleton at time (wrapped when looping); events go to events
    // when it is not null.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<spEvent*>* events, float alpha,
               MixBlend blend, MixDirection direction) const;

private:
    std::string _name;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    std::unordered_set<long long> _propertyIds;
    float _duration;
};

} // namespace spine
