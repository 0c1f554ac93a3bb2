#pragma once
// A fan of effects flying from the caster to a target cell: count effects
// side by side, rotated to the heading, moving at a given speed; the skill
// ends, and every effect of the fan goes, when the first one arrives.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class SkillFlyToPosEffect : public SpriteSkillEffect {
public:
    // The fan holds at most this many effects (counts above 9 are cut).
    static constexpr int kMaxEffects = 10;
    static constexpr int kMaxCount = 9;
    static constexpr int kFlyZOrder = 10000;
    static constexpr int kFlyLoops = 1000;

    // anchorY100: the effects' anchor y x 100; speed: pixels per second.
    SkillFlyToPosEffect(const std::string& ownerId, int effectId, int anchorY100, int speed, int direction, int x,
                        int y, int count, int spacing);
    ~SkillFlyToPosEffect() override;

    void onRender() override;
    void forgetEffects() override;

    const Vec2& getStartPoint() const { return _start; }
    const Vec2& getEndPoint() const { return _end; }
    float getFlightTime() const { return _flightTime; }
    int getFlyingCount() const;
    SpriteThingEffect* getFlying(int k) const { return k >= 0 && k < kMaxEffects ? _flying[k] : nullptr; }

private:
    void arrive();
    void removeFlying();

    Vec2 _start;
    Vec2 _end;
    int _spacing;
    int _half = 0;
    float _flightTime = 0;
    float _anchorY;
    int16_t _count;
    bool _started = false;
    SpriteThingEffect* _flying[kMaxEffects] = {};
};

} // namespace e2d
