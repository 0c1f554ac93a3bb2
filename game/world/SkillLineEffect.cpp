/*
 * Spawns a row of one-pass effects on a timer and finishes when they have all played. The
 * constructor fixes the starting cell and the pixel spacing, and onRender then adds at most one
 * segment per call and places it further along the direction. Spawned segments sit in a fixed
 * array, and the counts of spawned and ended segments decide when the skill is finished.
 */
#include "world/SkillLineEffect.h"

#include "2d/core/Node.h"
#include "world/SpriteBase.h"
#include "world/SpriteThingEffect.h"

#include <algorithm>

namespace e2d {

SkillLineEffect::SkillLineEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction,
                                 int x, int y, int count, int spacing)
    : SpriteSkillEffect(ownerId, effectId, delay, loopTime, direction, x, y), _nextTime(_startTime),
      _count(std::min(count, kMaxSegments)), _spacing(static_cast<float>(spacing))
{
    // The cell passed in only stands when no caster is found. The cell is read once here, so a
    // caster that walks on does not drag the line along.
    if (SpriteBase* sprite = caster()) {
        const Vec2 cell = sprite->getLogicPosition();
        _x = static_cast<int>(cell.x);
        _y = static_cast<int>(cell.y);
    }
    // A straight step covers 50 (or 34) pixels where a diagonal one covers
    // about 35 on each axis.
    if (direction == 0 || direction == 2 || direction == 4 || direction == 6)
        _spacing = static_cast<float>(_spacing / 0.7);
}

SkillLineEffect::~SkillLineEffect()
{
    for (SpriteThingEffect*& segment : _segments)
        removeEffect(segment);
}

void SkillLineEffect::forgetEffects()
{
    SpriteSkillEffect::forgetEffects();
    // Deleted segments have played as far as they will.
    for (SpriteThingEffect*& segment : _segments) {
        // Counting forgotten segments as ended lets the line still finish: with 5 segments and 3
        // forgotten, the remaining 2 bring _ended to 5.
        if (segment)
            ++_ended;
        segment = nullptr;
    }
}

void SkillLineEffect::onRender()
{
    if (_finished)
        return;
    // A failed spawn changes neither _spawned nor _nextTime, so the same segment is tried again on
    // the next call.
    if (_spawned < _count && now() >= _nextTime) {
        const int k = _spawned;
        if (SpriteThingEffect* segment = spawnEffect(_effectId, 0, 1, _loopTime)) {
            // Whole pixels; a spacing no map could hold stays a number.
            const double along = std::clamp(static_cast<double>(_spacing) * (k + 1), -1.0e6, 1.0e6);
            const int distance = static_cast<int>(along);
            if (Node* container = segment->getSprite())
                container->setPosition(cellPoint(_x, _y) + pixelStep(_direction) * static_cast<float>(distance));
            _segments[k] = segment;
            ++_spawned;
            // Advances from the planned time and not from now(), so after a slow frame the late
            // segments catch up, one per call.
            _nextTime += kSegmentGapMs;
        }
    }
    if (_count >= 1 && _spawned == _count) {
        for (SpriteThingEffect*& segment : _segments) {
            if (segment && segment->isEnd()) {
                removeEffect(segment);
                ++_ended;
            }
        }
    }
    // A count of 0 or less finishes on the first call.
    if (_ended >= _count)
        _finished = true;
}

} // namespace e2d
