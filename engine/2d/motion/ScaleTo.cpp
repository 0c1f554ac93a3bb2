/*
 * Animates a node's scale on three axes. The create calls lead to one initWithDuration that stores
 * the end factors; each start then reads the node's current scale and works out the deltas, and
 * update sets start + delta * time. An action started again therefore goes from wherever the node
 * is by then.
 */
#include "2d/motion/ScaleTo.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

ScaleTo* ScaleTo::create(float duration, float scale)
{
    return initialised(new (std::nothrow) ScaleTo(), duration, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY)
{
    return initialised(new (std::nothrow) ScaleTo(), duration, scaleX, scaleY);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    return initialised(new (std::nothrow) ScaleTo(), duration, scaleX, scaleY, scaleZ);
}

bool ScaleTo::initWithDuration(float duration, float scale)
{
    return initWithDuration(duration, scale, scale, scale);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY)
{
    // z gets 1, not the node's own z scale, so a two-value ScaleTo also brings z to 1; for ScaleBy
    // the factor 1 leaves z as it is.
    return initWithDuration(duration, scaleX, scaleY, 1.0f);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _endScaleX = _scaleX = scaleX;
    _endScaleY = _scaleY = scaleY;
    _endScaleZ = _scaleZ = scaleZ;
    return true;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time)
{
    if (!_target) {
        return;
    }
    _target->setScaleX(_startScaleX + _deltaX * time);
    _target->setScaleY(_startScaleY + _deltaY * time);
    _target->setScaleZ(_startScaleZ + _deltaZ * time);
}

} // namespace e2d
