#pragma once
// Mix (cross-fade) durations between pairs of animations of one skeleton
// data, with a default for pairs not set.

#include <map>
#include <string>
#include <utility>

namespace spine {

class Animation;
class SkeletonData;

class AnimationStateData {
public:
    explicit AnimationStateData(SkeletonData* skeletonData) : _skeletonData(skeletonData) {}

    SkeletonData* getSkeletonData() const { return _skeletonData; }

    // Refused, with a log line, for an unknown animation name or a duration
    // that is negative or not finite.
    bool setMix(const std::string& fromName, const std::string& toName, float duration);
    bool setMix(const Animation* from, const Animation* to, float duration);
    float getMix(const Animation* from, const Animation* to) const;

    float getDefaultMix() const { return _defaultMix; }
    // Refused like setMix.
    bool setDefaultMix(float duration);

private:
    SkeletonData* _skeletonData;
    float _defaultMix = 0.0f;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
};

} // namespace spine
