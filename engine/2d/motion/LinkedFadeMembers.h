/*
 * Implements a fade whose end opacity and opposite type are template arguments, so the same code
 * can fade either way. reverse points the new opposite back at this fade, and startWithTarget
 * later reads that link to choose the end. The link owns a reference, dropped on replacement or
 * destruction.
 */
#pragma once
// The members of LinkedFade, for the fade source files that instantiate them.

#include "2d/motion/LinkedFade.h"

#include <new>

namespace e2d {

template <class Self, class Opposite, std::uint8_t kEndOpacity>
Self* LinkedFade<Self, Opposite, kEndOpacity>::create(float duration)
{
    return initialised(new (std::nothrow) Self(), duration, kEndOpacity);
}

template <class Self, class Opposite, std::uint8_t kEndOpacity> LinkedFade<Self, Opposite, kEndOpacity>::~LinkedFade()
{
    if (_reverseAction) {
        _reverseAction->release();
    }
}

template <class Self, class Opposite, std::uint8_t kEndOpacity>
FadeTo* LinkedFade<Self, Opposite, kEndOpacity>::clone() const
{
    return create(_duration);
}

template <class Self, class Opposite, std::uint8_t kEndOpacity>
FadeTo* LinkedFade<Self, Opposite, kEndOpacity>::reverse() const
{
    Opposite* action = Opposite::create(_duration);
    if (action) {
        // Linking retains this fade, so the const of reverse has to be cast away.
        action->setReverseAction(const_cast<LinkedFade*>(this));
    }
    return action;
}

template <class Self, class Opposite, std::uint8_t kEndOpacity>
void LinkedFade<Self, Opposite, kEndOpacity>::setReverseAction(FadeTo* action)
{
    if (_reverseAction == action) {
        return;
    }
    // Retaining before the release keeps the new fade alive even if the old one held its last
    // reference.
    if (action) {
        action->retain();
    }
    if (_reverseAction) {
        _reverseAction->release();
    }
    _reverseAction = action;
}

template <class Self, class Opposite, std::uint8_t kEndOpacity>
void LinkedFade<Self, Opposite, kEndOpacity>::startWithTarget(Node* target)
{
    // A linked fade that began at 80 makes this one end at 80; one that has not started yet
    // reports 0.
    _toOpacity = _reverseAction ? _reverseAction->getFromOpacity() : kEndOpacity;
    FadeTo::startWithTarget(target);
}

} // namespace e2d
