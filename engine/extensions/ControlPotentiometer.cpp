/*
 * Keeps a value between two bounds and changes it by the angle a finger travels around the
 * progress timer's position. A touch is accepted inside the dial and its location remembered; each
 * move then adds the angle between the remembered and the new location as a share of the range.
 * Value changes end in setValue, which clamps, redraws the timer and thumb and notifies listeners,
 * also during initialisation and when a bound is set. The began, moved and ended steps use the
 * sprites without testing them, so they need an initialised control.
 */
#include "extensions/ControlPotentiometer.h"

#include "2d/draw/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace extension {

ControlPotentiometer* ControlPotentiometer::create(const std::string& backgroundFile, const std::string& progressFile,
                                                   const std::string& thumbFile)
{
    Sprite* track = Sprite::create(backgroundFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    // An image that failed to load travels on as null and is turned down by the initialiser, so
    // the loads need no tests of their own.
    ProgressTimer* timer = progress ? ProgressTimer::create(progress) : nullptr;
    return initAutoreleased(new (std::nothrow) ControlPotentiometer(), [&](ControlPotentiometer* made) {
        return made->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, thumb);
    });
}

ControlPotentiometer::~ControlPotentiometer()
{
    if (_thumbSprite)
        _thumbSprite->release();
    if (_progressTimer)
        _progressTimer->release();
}

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite,
                                                                         ProgressTimer* progressTimer,
                                                                         Sprite* thumbSprite)
{
    if (!Control::init())
        return false;
    if (!trackSprite || !progressTimer || !thumbSprite)
        return false;
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    thumbSprite->setPosition(progressTimer->getPosition());
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    setContentSize(trackSprite->getContentSize());
    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    // Comes last because it needs the bounds set and the sprites stored to show the start
    // position.
    setValue(_minimumValue);
    return true;
}

// Only the held reference changes; placing the sprite and adding it as a child is left to the
// caller, as the initialiser does.
void ControlPotentiometer::setThumbSprite(Sprite* sprite)
{
    assignRetained(_thumbSprite, sprite);
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* progressTimer)
{
    assignRetained(_progressTimer, progressTimer);
}

void ControlPotentiometer::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_thumbSprite)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// With bounds 0 and 1, a value of 0.25 shows as 25 percent on the timer and a quarter turn (90
// degrees) on the thumb. The event goes out even when the clamped value equals the old one.
void ControlPotentiometer::setValue(float value)
{
    _value = std::max(_minimumValue, std::min(value, _maximumValue));
    const float range = _maximumValue - _minimumValue;
    // An empty range shows the dial at its start instead of dividing by zero.
    const float percent = range != 0.0f ? (_value - _minimumValue) / range : 0.0f;
    if (_progressTimer)
        _progressTimer->setPercentage(percent * 100.0f);
    if (_thumbSprite)
        _thumbSprite->setRotation(percent * 360.0f);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// Both bounds are settled before setValue runs, so it clamps against the new pair: a minimum of 5
// against a maximum of 1 gives 5 to 6.
void ControlPotentiometer::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    if (_maximumValue <= minimumValue)
        _maximumValue = minimumValue + 1.0f;
    setValue(_maximumValue);
}

void ControlPotentiometer::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    if (_minimumValue >= maximumValue)
        _minimumValue = maximumValue - 1.0f;
    setValue(_minimumValue);
}

bool ControlPotentiometer::isTouchInside(Touch* touch)
{
    if (!_progressTimer)
        return false;
    const Vec2 location = convertTouchToNodeSpace(touch);
    const float distance = distanceBetweenPointAndPoint(_progressTimer->getPosition(), location);
    // The shorter side decides: a 100 by 80 dial takes touches less than 40 points from the
    // centre.
    return distance < std::min(_contentSize.width / 2, _contentSize.height / 2);
}

float ControlPotentiometer::distanceBetweenPointAndPoint(const Vec2& a, const Vec2& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(const Vec2& beginLineA,
                                                                                               const Vec2& endLineA,
                                                                                               const Vec2& beginLineB,
                                                                                               const Vec2& endLineB)
{
    // The x difference goes in first, so straight up is 0 degrees and to the right is 90.
    const double a =
        std::atan2(static_cast<double>(endLineA.x - beginLineA.x), static_cast<double>(endLineA.y - beginLineA.y));
    const double b =
        std::atan2(static_cast<double>(endLineB.x - beginLineB.x), static_cast<double>(endLineB.y - beginLineB.y));
    return static_cast<float>((a - b) * 180.0 / 3.14159265358979323846);
}

void ControlPotentiometer::potentiometerBegan(const Vec2&)
{
    setSelected(true);
    _thumbSprite->setColor(Color3B::GRAY);
}

void ControlPotentiometer::potentiometerMoved(const Vec2& location)
{
    // Going from 179 to -179 degrees comes out as -358 and is corrected to 2, a small step
    // clockwise.
    float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
        _progressTimer->getPosition(), location, _progressTimer->getPosition(), _previousLocation);
    // The shorter way round: crossing straight down is no whole turn.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    setValue(_value + angle / 360.0f * (_maximumValue - _minimumValue));
    // Stored even when the value was clamped, so turning back from an end takes effect at once.
    _previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(const Vec2&)
{
    _thumbSprite->setColor(Color3B::WHITE);
    setSelected(false);
}

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    _previousLocation = convertTouchToNodeSpace(touch);
    potentiometerBegan(_previousLocation);
    return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event*)
{
    potentiometerMoved(convertTouchToNodeSpace(touch));
}

void ControlPotentiometer::onTouchEnded(Touch* touch, Event*)
{
    potentiometerEnded(convertTouchToNodeSpace(touch));
}

} // namespace extension
} // namespace e2d
