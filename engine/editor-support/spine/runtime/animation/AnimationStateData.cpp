/*
 * Keeps cross-fade durations by ordered pair of animations and answers lookups, with one default
 * for the rest. The overload taking names resolves them through the skeleton data and passes the
 * pointers to the other, which checks and stores. A refused call leaves the stored durations as
 * they were.
 */
#include "editor-support/spine/runtime/animation/AnimationStateData.h"

#include "base/Log.h"
#include "editor-support/spine/runtime/animation/Animation.h"
#include "editor-support/spine/runtime/data/SkeletonData.h"

#include <cmath>

namespace spine {

namespace {

bool acceptableDuration(float duration, const char* what)
{
    if (std::isfinite(duration) && duration >= 0.0f)
        return true;
    e2d::log("Animation mix refused: %s duration %g is negative or not finite", what, static_cast<double>(duration));
    return false;
}

} // namespace

bool AnimationStateData::setMix(const std::string& fromName, const std::string& toName, float duration)
{
    const Animation* from = _skeletonData ? _skeletonData->findAnimation(fromName) : nullptr;
    const Animation* to = _skeletonData ? _skeletonData->findAnimation(toName) : nullptr;
    // Null skeleton data ends here too, as if the first name were unknown.
    if (!from || !to) {
        e2d::log("Animation mix refused: no animation '%s'", (!from ? fromName : toName).c_str());
        return false;
    }
    return setMix(from, to, duration);
}

bool AnimationStateData::setMix(const Animation* from, const Animation* to, float duration)
{
    // A null animation is refused without a log line, because the duration check that logs is not
    // reached.
    if (!from || !to || !acceptableDuration(duration, "mix"))
        return false;
    // Order counts: a mix from walk to run says nothing about run to walk. Setting a pair again
    // overwrites it.
    _mixes[std::make_pair(from, to)] = duration;
    return true;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const
{
    auto it = _mixes.find(std::make_pair(from, to));
    return it == _mixes.end() ? _defaultMix : it->second;
}

bool AnimationStateData::setDefaultMix(float duration)
{
    if (!acceptableDuration(duration, "default mix"))
        return false;
    _defaultMix = duration;
    return true;
}

} // namespace spine
