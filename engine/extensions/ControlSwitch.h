#pragma once
// An on/off switch: a tap toggles it, a drag moves the thumb and the release
// settles on the half it ended in, sliding there in 0.2 s. Sends
// VALUE_CHANGED on every setOn, changed or not. A new switch is on. Main
// thread only.

#include "extensions/Control.h"

namespace e2d {

class Label;
class Sprite;

namespace extension {

class ControlSwitchSprite;

class ControlSwitch : public Control {
public:
    static constexpr float kSlideDuration = 0.2f;

    // Null when a sprite is missing or initialisation fails.
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);

    ~ControlSwitch() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);

    void setOn(bool isOn);
    void setOn(bool isOn, bool animated);
    bool isOn() const { return _on; }
    bool hasMoved() const { return _moved; }
    // The touch location in this node's space.
    Vec2 locationFromTouch(Touch* touch);
    ControlSwitchSprite* getSwitchSprite() const { return _switchSprite; }

    // Stores the flag and dims the drawing; the state is left alone.
    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    ControlSwitch() = default;

    // The release of a touch, ended or cancelled alike.
    void settle(Touch* touch);

    ControlSwitchSprite* _switchSprite = nullptr;
    float _initialTouchXPosition = 0.0f;
    bool _moved = false;
    bool _on = false;
};

} // namespace extension
} // namespace e2d
