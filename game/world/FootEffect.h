#pragma once
// Footprints left behind a moving caster: up to five one-pass effects, one
// every total time / count milliseconds at the caster's position, drawn
// under everything; the skill ends when every footprint has played.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class FootEffect : public SpriteSkillEffect {
public:
    static constexpr int kMaxFootprints = 5;
    static constexpr int kFootprintZOrder = -1000;

    FootEffect(const std::string& ownerId, int effectId, int delay, int totalTime, int count);
    ~FootEffect() override;

    void onRender() override;
    void forgetEffects() override;

    int getFootprintCount() const { return _count; }
    int getSpawnedCount() const { return _spawned; }

private:
    int _count;
    int _interval;
    double _nextTime;
    int _spawned = 0;
    int _ended = 0;
    SpriteThingEffect* _feet[kMaxFootprints] = {};
};

} // namespace e2d
