#pragma once
// The picture of one use of a skill: frame effects that appear after a
// delay, on or around the caster or at a map cell, and go away when their
// animation ends. SpriteManager keeps the skills, steps each once a frame
// and deletes the ones that report the end. Every frame effect a skill makes
// is handed to the manager (which draws and owns it) and removed through it
// again; a skill's effects never outlive the skill.
//
// Kinds: 1 self (follows the caster), 2 map position, 3 line, 4 fan flying
// to a cell, 5 footprints, 6 wait on a cell or the caster, 9 rectangle,
// 10 bullet. Main thread only.

#include "math/Vec2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace e2d {

class MsgClock;
class Node;
class SpriteBase;
class SpriteManager;
class SpriteThingEffect;

class SpriteSkillEffect {
public:
    enum Kind : int {
        kSelf = 1,
        kMapPos = 2,
        kLine = 3,
        kFlyToPos = 4,
        kFoot = 5,
        kMapSelfWait = 6,
        kRectangle = 9,
        kBullet = 10,
    };
    static constexpr int kSlotCount = 3;

    // The skill of a kind, or null (logged) for a kind no class makes.
    static std::unique_ptr<SpriteSkillEffect> create(int kind, const std::string& ownerId, int effectId, int delay,
                                                     int loopTime, int direction, int x, int y, int extra1, int extra2);

    // The clock skills read; null restores the connection's system time.
    static void setClock(MsgClock* clock);
    static double now();

    // Compass degrees from a to b in map pixels (y up): 0 up, 90 right.
    static int compassAngle(const Vec2& a, const Vec2& b);
    // The pixel step of a direction (y up); (0, 0) outside 0..7.
    static Vec2 pixelStep(int direction);

    SpriteSkillEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int x, int y);
    virtual ~SpriteSkillEffect();
    SpriteSkillEffect(const SpriteSkillEffect&) = delete;
    SpriteSkillEffect& operator=(const SpriteSkillEffect&) = delete;

    // Calls onRender once the start time has come; not again from inside
    // that call. The manager deletes skills only after it walked them, so a
    // skill is never deleted during its own step.
    void step();
    virtual void onRender() {}
    virtual bool isEnd() const { return _finished; }
    // One more pass of a repeated cast.
    virtual void addOnceCount() {}
    virtual int getLoopCount() const { return 0; }
    // The manager deleted every frame effect at once: drop the pointers
    // without touching them.
    virtual void forgetEffects();

    const std::string& getOwnerId() const { return _ownerId; }
    int getEffectId() const { return _effectId; }
    int getKind() const { return _kind; }
    void setKind(int kind) { _kind = static_cast<int16_t>(kind); }
    int getDirection() const { return _direction; }
    int getX() const { return _x; }
    int getY() const { return _y; }
    double getStartTime() const { return _startTime; }
    SpriteThingEffect* getEffect(int slot) const { return slot >= 0 && slot < kSlotCount ? _effects[slot] : nullptr; }

protected:
    static SpriteManager* manager();
    // The caster's sprite, and its root node (null when either is missing).
    SpriteBase* caster() const;
    Node* casterRoot() const;
    // A new frame effect handed to the manager; null when the manager could
    // not take it (the world is not on screen).
    static SpriteThingEffect* spawnEffect(int effectId, int direction, int loops, int loopTime);
    // Removes the effect through the manager and clears the pointer.
    static void removeEffect(SpriteThingEffect*& effect);
    // The pixel point (top-left corner) of a cell on the current map.
    static Vec2 cellPoint(int x, int y);

    std::string _ownerId;
    int _loopTime;
    int _delay;
    double _startTime;
    int16_t _kind = 0;
    int16_t _direction;
    int _effectId;
    bool _finished = false;
    int _x;
    int _y;
    int _loopCount = 1;
    SpriteThingEffect* _effects[kSlotCount] = {nullptr, nullptr, nullptr};

private:
    bool _stepping = false;
};

} // namespace e2d
