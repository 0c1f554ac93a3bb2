#pragma once
// One step of an animation: a sprite frame shown for a number of delay
// units, with optional data handed to listeners when it is shown.

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace e2d {

class SpriteFrame;

class AnimationFrame : public Ref, public Clonable {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A new autoreleased frame with a clone of the sprite frame.
    AnimationFrame* clone() const override;

protected:
    AnimationFrame();

private:
    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

} // namespace e2d
