#include "2d/motion/FadeIn.h"

#include "2d/motion/FadeOut.h"

namespace e2d {

FadeIn* FadeIn::create(float duration)
{
    auto* action = new FadeIn();
    action->initWithDuration(duration, 255);
    action->autorelease();
    return action;
}

FadeIn::~FadeIn()
{
    if (_reverseAction) {
        _reverseAction->release();
    }
}

FadeIn* FadeIn::clone() const
{
    // The link belongs to the run that made it; a copy starts unlinked.
    return create(_duration);
}

FadeTo* FadeIn::reverse() const
{
    auto* action = FadeOut::create(_duration);
    action->setReverseAction(const_cast<FadeIn*>(this));
    return action;
}

void FadeIn::setReverseAction(FadeTo* action)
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

void FadeIn::startWithTarget(Node* target)
{
    if (_reverseAction) {
        _toOpacity = _reverseAction->getFromOpacity();
    } else {
        _toOpacity = 255;
    }
    FadeTo::startWithTarget(target);
}

} // namespace e2d
