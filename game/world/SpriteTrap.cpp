/*
 * Plays a trap's warning and firing pictures as frame effects held by SpriteManager. attach()
 * reads cell, direction and warning flag from the net attributes, and onRender() then moves the
 * state from warning over ready to fired, creating the lasting effects once. The effect ids and
 * the range are read only while warning and firing, so both init methods must have run before the
 * frame that fires. detach() removes what was placed and lets a later attach() start the cycle
 * again.
 */
#include "world/SpriteTrap.h"

#include "2d/core/Node.h"
#include "base/Log.h"
#include "connection/ProcMsgMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"
#include "world/SpriteManager.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>
#include <cstdlib>

namespace e2d {

namespace {

SpriteManager* trapManager()
{
    return SpriteManager::hasInstance() ? SpriteManager::getInstance() : nullptr;
}

// Takes the pointer by reference so that the caller's copy is null afterwards, even when no
// manager is left to remove the effect from.
void removeTrapEffect(SpriteThingEffect*& effect)
{
    if (effect)
        if (SpriteManager* manager = trapManager())
            manager->removeSpriteEffect(effect);
    effect = nullptr;
}

// A new effect kept by the manager, placed at a cell's pixel point; null
// when the manager could not take it.
SpriteThingEffect* placeEffect(int effectId, int loops, int x, int y)
{
    SpriteManager* manager = trapManager();
    if (!manager)
        return nullptr;
    auto* effect = new SpriteThingEffect(effectId, 0, loops, 0);
    if (!manager->addEffect(effect))
        return nullptr;
    if (Node* container = effect->getSprite())
        container->setPosition(
            ProcMsgMgr::getInstance()->logicPos2PixesPos(static_cast<float>(x), static_cast<float>(y)));
    return effect;
}

} // namespace

SpriteTrap::SpriteTrap(SvrerData* data) : SpriteBase(data) {}

SpriteTrap::~SpriteTrap()
{
    // The effects belong to the manager; a trap deleted while attached still
    // takes its pictures with it.
    if (_attached)
        detach();
}

void SpriteTrap::initTrapEffects(int warnId1, int warnId2, int frontId, int backId, int frontLoops, int backLoops)
{
    _warnId1 = warnId1;
    _warnId2 = warnId2;
    _frontId = frontId;
    _backId = backId;
    _frontLoops = frontLoops;
    _backLoops = backLoops;
}

// Clamps both sizes to -1..kMaxReach: a radius of 50 becomes 32, one of -7 becomes -1. Only the
// upper cut is logged.
void SpriteTrap::initTrapRange(int kind, int radius, int width)
{
    if (radius > kMaxReach || width > kMaxReach)
        log("SpriteTrap: beam %d x %d cut to %d cells", radius, width, kMaxReach);
    _rangeKind = kind;
    // Below 0 nothing is covered; -1 says as much without overflow later.
    _rangeRadius = std::max(-1, std::min(radius, kMaxReach));
    _rangeWidth = std::max(-1, std::min(width, kMaxReach));
}

void SpriteTrap::attach(Node*)
{
    if (_attached || !_svrData)
        return;
    _attached = true;
    _cellX = NetAttr(kKeyCellX).asInt();
    _cellY = NetAttr(kKeyCellY).asInt();
    _state = NetAttr(kKeyWarning).asInt() == 1 ? kWarning : kReady;
    _direction = NetAttr(kKeyDirection).asInt();
}

void SpriteTrap::detach()
{
    _attached = false;
    removeTrapEffect(_warnEffect1);
    removeTrapEffect(_warnEffect2);
    for (SpriteThingEffect*& effect : _effects)
        removeTrapEffect(effect);
    _effects.clear();
    _state = kDetached;
}

void SpriteTrap::forgetEffects()
{
    // The state and the warning ids stay as they are: a fired trap does not fire again, while an
    // unfinished warning stage is placed anew on the next render.
    _warnEffect1 = nullptr;
    _warnEffect2 = nullptr;
    _effects.clear();
}

// The first call places the effect, later calls wait for its end. A finished stage zeroes its id
// through the reference, so it is skipped from then on and the caller can go on to the next stage
// in the same frame.
bool SpriteTrap::warn(int& warnId, SpriteThingEffect*& warnEffect)
{
    if (warnId < 1)
        return false;
    if (!warnEffect) {
        warnEffect = placeEffect(warnId, 1, _cellX, _cellY);
        // Without the manager's layer the stage cannot play; it is skipped.
        if (warnEffect)
            return true;
    } else if (!warnEffect->isEnd()) {
        return true;
    }
    warnId = 0;
    removeTrapEffect(warnEffect);
    return false;
}

void SpriteTrap::onRender()
{
    if (!_attached)
        return;
    if (_state == kWarning) {
        if (warn(_warnId1, _warnEffect1) || warn(_warnId2, _warnEffect2))
            return;
        _state = kReady;
    }
    if (_state == kReady) {
        // Set before firing, so a beam that is refused or finds no map is not tried again in later
        // frames.
        _state = kFired;
        fire();
    }
}

void SpriteTrap::fire()
{
    if (_rangeKind == kOwnCell) {
        if (_frontId >= 1)
            createTrapEffect(_cellX, _cellY, _frontId, _frontLoops, kFrontZOrder, false);
        if (_backId >= 1)
            createTrapEffect(_cellX, _cellY, _backId, _backLoops, kBackZOrder, false);
    } else if (_rangeKind == kBeam) {
        fireBeam();
    }
}

void SpriteTrap::fireBeam()
{
    MapBackgroundLayer* map = MapLayerWorldMap::layerOf(ProcMsgMgr::getInstance()->getMap());
    if (!map)
        return; // every cell of a missing map is blocked
    if (_direction < 0 || _direction > 7) {
        log("SpriteTrap: beam refused: direction %d is not 0..7", _direction);
        return;
    }
    const int r = _rangeRadius;
    // Every cell of a beam that cannot reach the grid is blocked.
    if (_cellX < -r || _cellY < -r || _cellX > map->getLogicWidth() + r || _cellY > map->getLogicHeight() + r)
        return;
    int dx = 0;
    int dy = 0;
    directionStep(_direction, &dx, &dy);
    // Width 3 gives 2, which lets sideways offsets -1, 0 and 1 through; width 1 gives 1, the
    // centre line alone; width 0 or -1 gives 0 and no cell passes.
    const int half = (_rangeWidth + 1) / 2; // width / 2 rounded up
    for (int i = _cellX - r; i <= _cellX + r; ++i) {
        for (int j = _cellY - r; j <= _cellY + r; ++j) {
            // Offsets measured along the step. For a step of (1, 0), a is the distance ahead and b
            // stays 0, so this test keeps 0..r ahead and drops what lies behind.
            const int a = (i - _cellX) * dx;
            const int b = (j - _cellY) * dy;
            if (a < 0 || a > r || b < 0 || b > r)
                continue;
            // The cross product is the sideways offset: for a step of (1, 0) it is the row
            // difference, for (1, 1) the difference of both offsets.
            if (std::abs((i - _cellX) * dy - (j - _cellY) * dx) >= half)
                continue;
            // A blocked cell is left out but does not stop the beam; cells behind it are still
            // tried.
            if (map->getLogicBlock(i, j))
                continue;
            const bool seeThrough = map->checkCellIsAlpha(i, j, false);
            if (_frontId >= 1)
                createTrapEffect(i, j, _frontId, _frontLoops, kFrontZOrder, seeThrough);
            if (_backId >= 1)
                createTrapEffect(i, j, _backId, _backLoops, kBackZOrder, seeThrough);
        }
    }
}

void SpriteTrap::createTrapEffect(int x, int y, int effectId, int loops, int z, bool seeThrough)
{
    // Only firing effects get the endless count; warn() passes its single loop straight to
    // placeEffect(), since a stage has to end.
    SpriteThingEffect* effect = placeEffect(effectId, loops == 1 ? kEndlessLoops : loops, x, y);
    if (!effect)
        return;
    effect->setLocalZOrder(z);
    if (Node* container = effect->getSprite()) {
        container->setLocalZOrder(z);
        if (seeThrough) {
            container->setCascadeOpacityEnabled(true);
            container->setOpacity(kSeeThroughOpacity);
        }
    }
    _effects.push_back(effect);
}

} // namespace e2d
