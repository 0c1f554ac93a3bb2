/*
 * Picks at each start where a fade ends: at the opacity the linked fade began from, or at its own
 * end value when there is no link.
 */
#include "2d/motion/LinkedFade.h"

#include "base/RefMaking.h"

namespace e2d {

LinkedFade::~LinkedFade()
{
    if (_reverseAction) {
        _reverseAction->release();
    }
}

bool LinkedFade::initWithDuration(float duration, std::uint8_t endOpacity)
{
    if (!FadeTo::initWithDuration(duration, endOpacity)) {
        return false;
    }
    _endOpacity = endOpacity;
    return true;
}

FadeTo* LinkedFade::linkedReverse(LinkedFade* opposite) const
{
    if (opposite) {
        opposite->setReverseAction(const_cast<LinkedFade*>(this));
    }
    return opposite;
}

void LinkedFade::setReverseAction(FadeTo* action)
{
    assignRetained(_reverseAction, action);
}

void LinkedFade::startWithTarget(Node* target)
{
    // If the linked fade began at 100, this one ends at 100 instead of 0 or 255.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : _endOpacity;
    FadeTo::startWithTarget(target);
}

} // namespace e2d
