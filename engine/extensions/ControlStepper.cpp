/*
 * Turns touches on two sprites into steps of a bounded number. A touch picks a part in
 * updateLayoutUsingTouchLocation, the scheduler then calls update to step for the held part, and
 * the release makes a step of its own. These steps and the public setters meet in
 * setValueWithSendingEvent, which bounds the value, recolours the labels and sends the event. The
 * touch handlers use both sprites without a null check, so initialisation has to succeed before
 * touches arrive.
 */
#include "extensions/ControlStepper.h"

#include "2d/sprites/Sprite.h"
#include "2d/text/Label.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "extensions/ControlSupport.h"
#include "extensions/RetainedSlot.h"

#include <new>

namespace e2d {
namespace extension {

namespace {

const Color3B kEnabledLabelColour(55, 55, 55);
const Color3B kDisabledLabelColour(147, 147, 147);

// The position is the middle of the sprite in the sprite's own space, so the label has to become a
// child of that same sprite. Null when no label can be made; the stepper then works without it.
Label* signLabel(const char* sign, const Color3B& colour, const Sprite* on)
{
    Label* label = Label::createWithSystemFont(sign, "CourierNewPSMT", 40);
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(on->getContentSize().width / 2, on->getContentSize().height / 2));
    return label;
}

} // namespace

ControlStepper* ControlStepper::create(Sprite* minusSprite, Sprite* plusSprite)
{
    return initAutoreleased(new (std::nothrow) ControlStepper(), [&](ControlStepper* made) {
        return made->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite);
    });
}

ControlStepper::~ControlStepper()
{
    // Keeps the scheduler from ticking an object that is being destroyed.
    unscheduleAllCallbacks();
    clearRetained(_minusSprite);
    clearRetained(_plusSprite);
    clearRetained(_minusLabel);
    clearRetained(_plusLabel);
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite)
{
    if (!Control::init())
        return false;
    if (!minusSprite || !plusSprite)
        return false;
    // Written straight to the fields, because the setters would send VALUE_CHANGED during
    // initialisation.
    _autorepeat = true;
    _continuous = true;
    _minimumValue = 0;
    _maximumValue = 100;
    _value = 0;
    _stepValue = 1;
    _wraps = false;
    setIgnoreAnchorPointForPosition(false);

    setMinusSprite(minusSprite);
    const Size minus = minusSprite->getContentSize();
    minusSprite->setPosition(Vec2(minus.width / 2, minus.height / 2));
    addChild(minusSprite);
    // The value starts at the minimum, so the minus sign starts in the disabled colour and the
    // plus sign in the enabled one.
    setMinusLabel(signLabel("-", kDisabledLabelColour, minusSprite));
    if (_minusLabel)
        minusSprite->addChild(_minusLabel);

    setPlusSprite(plusSprite);
    const Size plus = plusSprite->getContentSize();
    // With centre anchors the plus sprite begins where the minus sprite ends: widths 40 and 60 put
    // its centre at 40 + 30 = 70. The touch code relies on this when it takes the minus width as
    // the border between the parts.
    plusSprite->setPosition(Vec2(minus.width + plus.width / 2, minus.height / 2));
    addChild(plusSprite);
    setPlusLabel(signLabel("+", kEnabledLabelColour, plusSprite));
    if (_plusLabel)
        plusSprite->addChild(_plusLabel);

    // Both sprites are centred on the same height, so the union is as high as the taller one.
    const Rect united = ControlSupport::unionOfRects(minusSprite->getBoundingBox(), plusSprite->getBoundingBox());
    setContentSize(Size(minus.width + plus.width, united.size.height));
    return true;
}

void ControlStepper::setMinusSprite(Sprite* sprite)
{
    assignRetained(_minusSprite, sprite);
}

void ControlStepper::setPlusSprite(Sprite* sprite)
{
    assignRetained(_plusSprite, sprite);
}

void ControlStepper::setMinusLabel(Label* label)
{
    assignRetained(_minusLabel, label);
}

void ControlStepper::setPlusLabel(Label* label)
{
    assignRetained(_plusLabel, label);
}

// While wrapping is on, setValueWithSendingEvent leaves the labels alone, so both get the enabled
// colour here. When it is turned off, the setValue call recolours them for the present value.
// Either way an event goes out.
void ControlStepper::setWraps(bool wraps)
{
    _wraps = wraps;
    if (_wraps) {
        if (_minusLabel)
            _minusLabel->setColor(kEnabledLabelColour);
        if (_plusLabel)
            _plusLabel->setColor(kEnabledLabelColour);
    }
    setValue(_value);
}

// Setting the value again brings it into the new range. With value 5 and maximum 100, a new
// minimum of 10 gives 10, or 100 when wrapping.
void ControlStepper::setMinimumValue(double minimumValue)
{
    _minimumValue = minimumValue;
    setValue(_value);
}

void ControlStepper::setMaximumValue(double maximumValue)
{
    _maximumValue = maximumValue;
    setValue(_value);
}

void ControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

// An overshoot is dropped, not carried over: in 0 to 100, stepping from 98 by 5 asks for 103 and
// gives 100, or 0 when wrapping. A value equal to an end is kept.
void ControlStepper::setValueWithSendingEvent(double value, bool send)
{
    if (value < _minimumValue)
        value = _wraps ? _maximumValue : _minimumValue;
    else if (value > _maximumValue)
        value = _wraps ? _minimumValue : _maximumValue;
    _value = value;
    if (!_wraps) {
        // Exact comparison works for a bounded value, since it was assigned from the limit itself.
        if (_minusLabel)
            _minusLabel->setColor(value == _minimumValue ? kDisabledLabelColour : kEnabledLabelColour);
        if (_plusLabel)
            _plusLabel->setColor(value == _maximumValue ? kDisabledLabelColour : kEnabledLabelColour);
    }
    if (send)
        sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlStepper::startAutorepeat()
{
    // The first tick raises this to 0, a multiple of 3, so it steps as soon as the delay is over.
    _autorepeatCount = -1;
    schedule(E2D_SCHEDULE_SELECTOR(ControlStepper::update), kRepeatInterval, kRepeatForever, kRepeatDelay);
}

void ControlStepper::stopAutorepeat()
{
    unschedule(E2D_SCHEDULE_SELECTOR(ControlStepper::update));
}

void ControlStepper::update(float)
{
    _autorepeatCount += 1;
    // Counts 0, 3, 6 and 9 step and those between are skipped; from 12 on each tick goes through.
    if (_autorepeatCount < kSlowTicks && _autorepeatCount % 3 != 0)
        return;
    // With _continuous off the value still moves, but silently; a release inside then reports it
    // through setValue.
    if (_touchedPart == Part::MINUS)
        setValueWithSendingEvent(_value - _stepValue, _continuous);
    else if (_touchedPart == Part::PLUS)
        setValueWithSendingEvent(_value + _stepValue, _continuous);
}

// Only x is compared, as the handlers have already tested that the touch is inside. The limits
// count with wrapping on too: a press on plus at the maximum selects NONE, and the wrap comes from
// the release.
void ControlStepper::updateLayoutUsingTouchLocation(const Vec2& location)
{
    const float minusWidth = _minusSprite->getContentSize().width;
    if (location.x < minusWidth && _value > _minimumValue) {
        _touchedPart = Part::MINUS;
        _minusSprite->setColor(Color3B::GRAY);
        _plusSprite->setColor(Color3B::WHITE);
    } else if (location.x >= minusWidth && _value < _maximumValue) {
        _touchedPart = Part::PLUS;
        _minusSprite->setColor(Color3B::WHITE);
        _plusSprite->setColor(Color3B::GRAY);
    } else {
        _touchedPart = Part::NONE;
        _minusSprite->setColor(Color3B::WHITE);
        _plusSprite->setColor(Color3B::WHITE);
    }
}

bool ControlStepper::onTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    _touchInsideFlag = true;
    if (_autorepeat)
        startAutorepeat();
    return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event*)
{
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Restarts the repeat only on re-entry. Doing so on every move would reset the count and a
        // moving finger would never reach the fast ticks.
        if (!_touchInsideFlag) {
            _touchInsideFlag = true;
            if (_autorepeat)
                startAutorepeat();
        }
        return;
    }
    _touchInsideFlag = false;
    _touchedPart = Part::NONE;
    _minusSprite->setColor(Color3B::WHITE);
    _plusSprite->setColor(Color3B::WHITE);
    if (_autorepeat)
        stopAutorepeat();
}

void ControlStepper::onTouchEnded(Touch* touch, Event*)
{
    _minusSprite->setColor(Color3B::WHITE);
    _plusSprite->setColor(Color3B::WHITE);
    if (_autorepeat)
        stopAutorepeat();
    if (isTouchInside(touch)) {
        const Vec2 location = getTouchLocation(touch);
        // The side comes from the location, not from _touchedPart, and setValue handles the
        // limits. A quick tap steps only here, because its release comes before the first tick.
        setValue(_value + (location.x < _minusSprite->getContentSize().width ? -_stepValue : _stepValue));
    }
}

} // namespace extension
} // namespace e2d
