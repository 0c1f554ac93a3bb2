/*
 * Runs an animation's timelines over a skeleton, either to pose it at a time or to undo what they
 * key.
 */
#include "editor-support/spine/runtime/Animation.h"

#include <cmath>

namespace spine {

Animation::Animation(const std::string& name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : _name(name), _timelines(std::move(timelines)), _duration(duration)
{
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<spEvent*>* events,
                      float alpha, MixMode mode, bool applyDiscrete) const
{
    // The duration test keeps fmod from dividing by zero. A step over the loop's end leaves
    // lastTime above time: with duration 2, 1.9 to 2.1 becomes 1.9 to 0.1.
    if (loop && _duration > 0.0f) {
        time = std::fmod(time, _duration);
        if (lastTime > 0.0f)
            lastTime = std::fmod(lastTime, _duration);
    }
    for (const auto& timeline : _timelines) {
        if (timeline->isDiscrete() && !applyDiscrete)
            continue;
        timeline->apply(skeleton, lastTime, time, events, alpha, mode);
    }
}

void Animation::resetToSetupPose(Skeleton& skeleton) const
{
    for (const auto& timeline : _timelines)
        timeline->resetToSetupPose(skeleton);
}

} // namespace spine
