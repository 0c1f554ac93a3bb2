#pragma once
// Root of every sprite object of the world's entities (NPCs, players, the
// main player, heroes, followers, monsters, ground items, traps). Not an
// engine node: it points at the entity's server attributes, remembers the
// entity type read from them once, and owns the nodes a subclass makes when
// it is attached to the world layer. The base answers every query with 0,
// false or null.
//
// Cells: x to the right, y downwards; the pixel point of cell (x, y) is
// (50x, map pixel height - 34y). Directions 0..7 clockwise from up.

#include "math/Vec2.h"

#include <cstdint>
#include <string>

#include "base/Value.h"

namespace e2d {

class Node;
class SvrerData;

class SpriteBase {
public:
    // Entity types (attribute 2).
    enum Type : int16_t {
        kNpc = 500,
        kOtherPlayer = 501,
        kMonster = 502,
        kGroundItem = 503,
        kHero = 504,
        kTrap = 506,
        kNamedThing = 508,
        kNpcMonster = 510,
        kFollower = 511,
        kMainPlayer = 999,
    };
    // Attribute keys every world sprite reads.
    enum Key : int {
        kKeyId = 0,
        kKeyType = 2,
        kKeyCellX = 10,
        kKeyCellY = 11,
        kKeyDirection = 12,
        kKeyHidden = 21,
        kKeyDead = 27,
    };
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 34;

    // The data stays owned by the world-state store; may be null.
    explicit SpriteBase(SvrerData* data);
    virtual ~SpriteBase();

    // Told of every sprite about to be deleted (the scripts forget values
    // that still name it); null, the default, tells no one.
    static void setDeleteObserver(void (*observer)(SpriteBase* sprite));
    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;

    virtual int16_t getType() const { return _type; }
    virtual SvrerData* getThingSvrData() const { return _svrData; }
    virtual Node* getSprite() const { return nullptr; }
    virtual void setLogicPos(int x, int y);
    virtual uint32_t getLogicX() const { return 0; }
    virtual uint32_t getLogicY() const { return 0; }
    virtual Vec2 getLogicPosition() const;
    virtual void onRender() {}
    virtual void onTick() {}
    virtual void attach(Node* layer);
    virtual void detach() {}
    virtual void removeSpriteEffect(const std::string& name);
    virtual void leaveVision() {}
    virtual void enterVisual() {}
    virtual bool handleTouch(const Vec2& point);
    virtual bool checkTouchThing(const Vec2& point);
    virtual void doSelected(bool selected);
    virtual void updateName(bool show = true);
    virtual void refreshOthersName(bool show = true);
    virtual void setShowOrHide(bool show);
    // The stored attribute (the boolean false when absent); needs data.
    virtual Value NetAttr(int key) const;
    // NetAttr of a key the entity holds a value under; an empty value for
    // any other key, or without data.
    Value getNetValue(int key) const;
    virtual bool isAttached() const { return _attached; }
    virtual bool isInVisual() const { return _inVisual; }
    virtual int getModelHeight() const { return 0; }
    virtual void setShaderName(const std::string& program);
    // Never below 0.
    virtual void addInjury(int count);
    virtual int getInjuryCount() const { return _injuryCount; }

    // The cell step of a direction (0 up, 2 right, 4 down, 6 left); (0, 0)
    // outside 0..7.
    static void directionStep(int direction, int* dx, int* dy);
    // The direction images are drawn with when the sheet holds dirCount
    // directions: 5, 6 and 7 beyond them show 3, 2 and 1 mirrored.
    static int drawnDirection(int direction, int dirCount, bool* mirrored);
    // The direction of the move between two pixel points (y upwards) by
    // 45-degree sectors; 4 when the points are equal.
    static int pixelDirection(const Vec2& from, const Vec2& to);

protected:
    SvrerData* _svrData;
    int16_t _type = 0;
    bool _attached = false;
    bool _inVisual = false;
    int _injuryCount = 0;
};

} // namespace e2d
