#include "2d/motion/BezierTo.h"

#include "2d/core/Node.h"

namespace e2d {

BezierTo* BezierTo::create(float duration, const ccBezierConfig& config)
{
    auto* action = new BezierTo();
    action->initWithDuration(duration, config);
    action->autorelease();
    return action;
}

bool BezierTo::initWithDuration(float duration, const ccBezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const
{
    return create(_duration, _toConfig);
}

BezierTo* BezierTo::reverse() const
{
    return nullptr;
}

void BezierTo::startWithTarget(Node* target)
{
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

} // namespace e2d
