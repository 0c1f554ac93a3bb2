#include "2d/motion/FadeOut.h"

#include "2d/motion/FadeIn.h"

namespace e2d {

FadeOut* FadeOut::create(float duration)
{
    auto* action = new FadeOut();
    action->initWithDuration(duration, 0);
    action->autorelease();
    return action;
}

FadeOut::~FadeOut()
{
    if (_reverseAction) {
        _reverseAction->release();
    }
}

FadeOut* FadeOut::clone() const
{
    // The link belongs to the run that made it; a copy starts unlinked.
    return create(_duration);
}

FadeTo* FadeOut::reverse() const
{
    auto* action = FadeIn::create(_duration);
    action->setReverseAction(const_cast<FadeOut*>(this));
    return action;
}

void FadeOut::setReverseAction(FadeTo* action)
{
    if (_reverseAction == action) {
        return;
    }
    if (action) {
        action->retain();
    }
    if (_reverseAction) {
        _reverseAction->release();
    }
    _reverseAction = action;
}

void FadeOut::startWithTarget(Node* target)
{
    if (_reverseAction) {
        _toOpacity = _reverseAction->getFromOpacity();
    } else {
        _toOpacity = 0;
    }
    FadeTo::startWithTarget(target);
}

} // namespace e2d
