/*
 * Holds the on/off state and turns touches into changes of it, while a ControlSwitchSprite child
 * does the drawing and keeps the thumb's offset. A drag writes that offset and leaves _on alone.
 * The release goes through settle to setOn, which stores the state, slides the child to the
 * matching end and sends the event. The touch handlers use the child unchecked, so they need a
 * successful initialisation.
 */
#include "extensions/ControlSwitch.h"

#include "2d/actions/ActionTween.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "extensions/ControlSwitchSprite.h"

#include <new>

namespace e2d {
namespace extension {

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                     Label* onLabel, Label* offLabel)
{
    return initAutoreleased(new (std::nothrow) ControlSwitch(), [&](ControlSwitch* made) {
        return made->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    });
}

ControlSwitch::~ControlSwitch()
{
    if (_switchSprite)
        _switchSprite->release();
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel)
{
    if (!Control::init())
        return false;
    ControlSwitchSprite* sprite =
        ControlSwitchSprite::create(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel);
    if (!sprite)
        return false;
    // Matches the offset at which a new ControlSwitchSprite starts, so nothing has to move, and
    // writing the field sends no event.
    _on = true;
    // This reference is separate from the one addChild takes; the destructor gives it back.
    sprite->retain();
    _switchSprite = sprite;
    const Size size = sprite->getContentSize();
    sprite->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(sprite);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void ControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

void ControlSwitch::setOn(bool isOn, bool animated)
{
    // The state changes and the event goes out at once, so with animation a listener sees the new
    // state before the slide has finished.
    _on = isOn;
    if (_switchSprite) {
        const float target = _on ? _switchSprite->getOnPosition() : _switchSprite->getOffPosition();
        if (animated) {
            // The tween starts from the present offset, so a thumb let go halfway carries on from
            // there. Its values arrive in the child's updateTweenAction.
            _switchSprite->runAction(
                ActionTween::create(kSlideDuration, "sliderXPosition", _switchSprite->getSliderXPosition(), target));
        } else {
            _switchSprite->setSliderXPosition(target);
        }
    }
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (_switchSprite)
        _switchSprite->setOpacity(enabled ? 255 : 128);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool ControlSwitch::onTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    _moved = false;
    const Vec2 location = locationFromTouch(touch);
    // Remembers where the thumb was grabbed, so it doesn't jump to the finger. A touch at 60 with
    // the offset at -20 stores 80; moving to 50 then asks for -30.
    _initialTouchXPosition = location.x - _switchSprite->getSliderXPosition();
    _switchSprite->getThumbSprite()->setColor(Color3B::GRAY);
    _switchSprite->needsLayout();
    return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event*)
{
    const Vec2 location = locationFromTouch(touch);
    // One move event is enough to make the touch a drag, however short the distance.
    _moved = true;
    _switchSprite->setSliderXPosition(location.x - _initialTouchXPosition);
}

void ControlSwitch::settle(Touch* touch)
{
    const Vec2 location = locationFromTouch(touch);
    _switchSprite->getThumbSprite()->setColor(Color3B::WHITE);
    // After a drag the finger's x decides, not the thumb's: on a switch 100 wide, 50 or more means
    // on.
    if (_moved)
        setOn(location.x >= _switchSprite->getContentSize().width / 2, true);
    else
        setOn(!_on, true);
}

void ControlSwitch::onTouchEnded(Touch* touch, Event*)
{
    settle(touch);
}

void ControlSwitch::onTouchCancelled(Touch* touch, Event*)
{
    settle(touch);
}

} // namespace extension
} // namespace e2d
