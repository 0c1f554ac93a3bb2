#pragma once
// One projectile flying from the caster to a target cell at a speed in
// cells per second. For the main player's bullets the scripts hear the cell
// the projectile is over on every frame of its flight (listener 49) and its
// arrival once (listener 50), each with the bullet's tag.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class SkillBulletEffect : public SpriteSkillEffect {
public:
    static constexpr int kFlyingListener = 49;
    static constexpr int kArrivedListener = 50;
    static constexpr int kBulletZOrder = 10000;
    static constexpr int kBulletLoops = 1000;

    // tag: reported to the scripts; anchorY100: the projectile's anchor y x
    // 100 (read unsigned); speed: cells per second.
    SkillBulletEffect(const std::string& ownerId, int effectId, int delay, int speed, int tag, int x, int y,
                      int anchorY100);

    void onRender() override;

    int getTag() const { return _tag; }
    const Vec2& getStartPoint() const { return _start; }
    const Vec2& getEndPoint() const { return _end; }
    float getFlightTime() const { return _flightTime; }
    SpriteThingEffect* getProjectile() const { return _effects[1]; }

private:
    void launch();
    void arrive();

    int _tag;
    int _casterType = 0;
    Vec2 _start;
    Vec2 _end;
    int _half = 0;
    float _flightTime = 0;
    float _anchorY;
    bool _started = false;
};

} // namespace e2d
