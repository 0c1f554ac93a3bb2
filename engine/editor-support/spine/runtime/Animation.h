#pragma once
// A named set of timelines with a duration (the time of its last key).

#include "editor-support/spine/runtime/Timeline.h"

#include <memory>
#include <string>
#include <vector>

namespace spine {

class Animation {
public:
    Animation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return _timelines; }

    // Poses the skeleton at time (wrapped when looping). Discrete timelines
    // (attachments, draw order) run only when applyDiscrete is set; events go
    // to events when it is not null.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<spEvent*>* events, float alpha,
               MixMode mode, bool applyDiscrete) const;
    // Puts every property this animation keys back to the setup pose.
    void resetToSetupPose(Skeleton& skeleton) const;

private:
    std::string _name;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    float _duration;
};

} // namespace spine
