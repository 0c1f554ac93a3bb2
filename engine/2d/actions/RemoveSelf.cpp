/*
 * Takes the target out of its parent in one instant update, passing on the stored clean-up flag.
 * Removal has no opposite here, so reverse gives another removal with the same flag.
 */
#include "2d/actions/RemoveSelf.h"

#include "2d/core/Node.h"

namespace e2d {

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp)
{
    auto* action = new RemoveSelf();
    action->init(isNeedCleanUp);
    action->autorelease();
    return action;
}

bool RemoveSelf::init(bool isNeedCleanUp)
{
    _isNeedCleanUp = isNeedCleanUp;
    return true;
}

RemoveSelf* RemoveSelf::clone() const
{
    return create(_isNeedCleanUp);
}

RemoveSelf* RemoveSelf::reverse() const
{
    return create(_isNeedCleanUp);
}

void RemoveSelf::update(float time)
{
    ActionInstant::update(time);
    if (_target) {
        // Kept as the last step: the target may lose its last reference here, so nothing after it
        // may use the node.
        _target->removeFromParentAndCleanup(_isNeedCleanUp);
    }
}

} // namespace e2d
