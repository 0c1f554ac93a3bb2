#pragma once
// A line of one-pass effects appearing one by one, 20 ms apart, along the
// caster's direction from its cell; the skill ends when all have played.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class SkillLineEffect : public SpriteSkillEffect {
public:
    static constexpr int kMaxSegments = 10;
    static constexpr double kSegmentGapMs = 20.0;

    // count: segments (at most 10); spacing: pixels between them along a
    // diagonal, widened by 1 / 0.7 for the straight directions.
    SkillLineEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int x, int y,
                    int count, int spacing);
    ~SkillLineEffect() override;

    void onRender() override;
    void forgetEffects() override;

    int getSegmentCount() const { return _count; }
    int getSpawnedCount() const { return _spawned; }
    SpriteThingEffect* getSegment(int k) const { return k >= 0 && k < kMaxSegments ? _segments[k] : nullptr; }

private:
    double _nextTime;
    int _count;
    float _spacing;
    int16_t _ended = 0;
    int16_t _spawned = 0;
    SpriteThingEffect* _segments[kMaxSegments] = {};
};

} // namespace e2d
