#include "2d/motion/RotateBy.h"

#include "2d/core/Node.h"

namespace e2d {

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration, deltaAngleX, deltaAngleY);
    action->autorelease();
    return action;
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration, deltaAngle3D);
    action->autorelease();
    return action;
}

bool RotateBy::initWithDuration(float duration, float deltaAngle)
{
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaAngle = Vec3(deltaAngleX, deltaAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const
{
    if (_is3D) {
        return create(_duration, _deltaAngle);
    }
    return create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const
{
    if (_is3D) {
        return create(_duration, -_deltaAngle);
    }
    return create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle = Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0.0f);
    }
}

void RotateBy::update(float time)
{
    if (!_target) {
        return;
    }
    if (_is3D) {
        _target->setRotation3D(_startAngle + _deltaAngle * time);
    } else {
        _target->setRotationSkewX(_startAngle.x + _deltaAngle.x * time);
        _target->setRotationSkewY(_startAngle.y + _deltaAngle.y * time);
    }
}

} // namespace e2d
