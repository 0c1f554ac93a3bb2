/*
 * Turns an eye, a centre and an up vector into a look-at matrix and sets it as the target's
 * additional transform. Each vector setter stores its value and rebuilds the matrix, so a change
 * shows without update(), which is empty here. Starting the action does not build the matrix.
 */
#include "2d/motion/ActionCamera.h"

#include <new>

#include "2d/actions/ReverseTime.h"
#include "2d/core/Node.h"
#include "math/Mat4.h"

namespace e2d {

ActionCamera* ActionCamera::create()
{
    return initialised(new (std::nothrow) ActionCamera(), 0.0f);
}

void ActionCamera::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
}

ActionCamera* ActionCamera::clone() const
{
    return create();
}

ActionInterval* ActionCamera::reverse() const
{
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::update(float /*time*/) {}

void ActionCamera::setEye(const Vec3& eye)
{
    _eye = eye;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z)
{
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& center)
{
    _center = center;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& up)
{
    _up = up;
    updateTransform();
}

void ActionCamera::updateTransform()
{
    if (!_target)
        return;
    Mat4 lookAt;
    Mat4::createLookAt(_eye, _center, _up, &lookAt);
    const Vec2 anchor = _target->getAnchorPointInPoints();
    const bool moved = !anchor.equals(Vec2(0, 0));
    Mat4 m = Mat4::IDENTITY;
    // An anchor of (50, 20) gives T(50, 20) * lookAt * T(-50, -20), so the look-at works about the
    // anchor. At (0, 0) both translations would change nothing.
    if (moved) {
        Mat4 t;
        Mat4::createTranslation(anchor.x, anchor.y, 0.0f, &t);
        m = m * t;
    }
    m = m * lookAt;
    if (moved) {
        Mat4 t;
        Mat4::createTranslation(-anchor.x, -anchor.y, 0.0f, &t);
        m = m * t;
    }
    _target->setAdditionalTransform(m);
}

} // namespace e2d
