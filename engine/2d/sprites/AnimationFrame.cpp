/*
 * Keeps one reference to the sprite frame: create and clone both reach setSpriteFrame, which takes
 * that reference, and the destructor gives it back.
 */
#include "2d/sprites/AnimationFrame.h"

#include "2d/sprites/SpriteFrame.h"

#include <new>

namespace e2d {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame)
        return nullptr;
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

AnimationFrame::AnimationFrame()
{
    _userInfo.max_load_factor(1.0f);
}

AnimationFrame::~AnimationFrame()
{
    if (_spriteFrame)
        _spriteFrame->release();
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo)
{
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame)
{
    // Retaining comes first because the new frame may be the one already held, and releasing that
    // first could destroy it.
    if (frame)
        frame->retain();
    if (_spriteFrame)
        _spriteFrame->release();
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const
{
    // The sprite frame is cloned too, so changes to the copy's sprite frame object leave this one
    // alone.
    return AnimationFrame::create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

} // namespace e2d
