/*
 * Scales a node by factors of its own scale: ScaleTo reads the start scale and animates, and only
 * the deltas are replaced at each start.
 */
#include "2d/motion/ScaleBy.h"

#include <new>

namespace e2d {

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return initialised(new (std::nothrow) ScaleBy(), duration, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return initialised(new (std::nothrow) ScaleBy(), duration, scaleX, scaleY);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    return initialised(new (std::nothrow) ScaleBy(), duration, scaleX, scaleY, scaleZ);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    if (!target) {
        return;
    }
    // Start 2 with factor 3 gives 2 * 3 - 2 = 4, so the scale ends at 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace e2d
