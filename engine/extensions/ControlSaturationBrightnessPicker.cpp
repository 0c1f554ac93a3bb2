/*
 * Maps a point in a circle to saturation and brightness, and back. Touches and
 * updateDraggerWithHSV both run through updateSliderPosition, which keeps the marker within the
 * circle and derives the two values from where it ends up; only the touch path then sends
 * VALUE_CHANGED. The value box is smaller than the background, so the marker can leave the box
 * while the values stay at its edge. The hue is not kept here: updateWithHSV only uses it to tint
 * the background.
 */
#include "extensions/ControlSaturationBrightnessPicker.h"

#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace extension {

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, const Vec2& pos)
{
    return initAutoreleased(
        new (std::nothrow) ControlSaturationBrightnessPicker(),
        [&](ControlSaturationBrightnessPicker* made) { return made->initWithTargetAndPos(target, pos); });
}

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker()
{
    // The sprites belong to the target.
    removeAllChildrenWithCleanup(true);
    // These are plain pointers that the picker neither retains nor releases, so the target has to
    // keep the sprites for as long as the picker uses them.
    _background = _overlay = _shadow = _slider = nullptr;
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, const Vec2& pos)
{
    if (!Control::init())
        return false;
    _background = ControlSupport::addSpriteToTarget("colourPickerBackground.png", target, pos, Vec2::ZERO);
    _overlay = ControlSupport::addSpriteToTarget("colourPickerOverlay.png", target, pos, Vec2::ZERO);
    _shadow = ControlSupport::addSpriteToTarget("colourPickerShadow.png", target, pos, Vec2::ZERO);
    _slider = ControlSupport::addSpriteToTarget("colourPicker.png", target, pos, Vec2(0.5f, 0.5f));
    // Without its images the square has nothing to measure or move.
    if (!_background || !_overlay || !_shadow || !_slider)
        return false;
    _startPos = pos;
    _boxPos = kBoxPosition;
    // Half the background's width, cut to a whole number: a 201 wide image gives 100.
    _boxSize = static_cast<int>(_background->getContentSize().width * 0.5f);
    return true;
}

void ControlSaturationBrightnessPicker::updateWithHSV(const HsvColour& hsv)
{
    if (!_background)
        return;
    HsvColour pure = hsv;
    pure.s = 1.0;
    pure.v = 1.0;
    const RgbaColour rgb = ControlSupport::rgbFromHsv(pure);
    _background->setColor(Color3B(static_cast<std::uint8_t>(rgb.r * 255.0), static_cast<std::uint8_t>(rgb.g * 255.0),
                                  static_cast<std::uint8_t>(rgb.b * 255.0)));
}

// Inverse of the reading in updateSliderPosition: from start (0, 0) with a box of 100 at offset
// 35, saturation 0.75 and brightness 0.5 give (60, 85). The stored values are then read back from
// that point.
void ControlSaturationBrightnessPicker::updateDraggerWithHSV(const HsvColour& hsv)
{
    const Vec2 position(static_cast<float>(_startPos.x + _boxPos + _boxSize * (1.0 - hsv.s)),
                        static_cast<float>(_startPos.y + _boxPos + _boxSize * hsv.v));
    updateSliderPosition(position);
}

// Needs _background, which the callers test before asking.
Vec2 ControlSaturationBrightnessPicker::circleCentre() const
{
    const Size size = _background->getBoundingBox().size;
    return Vec2(_startPos.x + size.width * 0.5f, _startPos.y + size.height * 0.5f);
}

float ControlSaturationBrightnessPicker::circleRadius() const
{
    return _background->getBoundingBox().size.width * 0.5f;
}

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 location)
{
    // A background narrower than two points gives a box size of 0, which would be a divisor below.
    if (!_background || !_slider || _boxSize <= 0)
        return;
    const Vec2 centre = circleCentre();
    const float radius = circleRadius();
    const Vec2 d = location - centre;
    if (d.length() > radius) {
        const float angle = std::atan2(d.y, d.x);
        location = Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    _slider->setPosition(location);

    const float left = _startPos.x + _boxPos;
    const float bottom = _startPos.y + _boxPos;
    // The marker is already placed, so this clamps only the values. x stops one point short of the
    // box's far side: with a box of 100, saturation runs from 1 at the left down to 0.01, while
    // brightness covers 0 to 1.
    location.x = std::max(left, std::min(location.x, left + _boxSize - 1));
    location.y = std::max(bottom, std::min(location.y, bottom + _boxSize));
    _saturation = 1.0f - std::fabs((left - location.x) / static_cast<float>(_boxSize));
    _brightness = std::fabs((bottom - location.y) / static_cast<float>(_boxSize));
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(const Vec2& location)
{
    if (!_background)
        return false;
    if (location.distance(circleCentre()) > circleRadius())
        return false;
    updateSliderPosition(location);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    return true;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider)
        _slider->setOpacity(enabled ? 255 : 128);
}

bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event*)
{
    // A drag that leaves the circle keeps the marker on its rim and goes on
    // reporting; only the first touch has to land inside.
    const Vec2 location = getTouchLocation(touch);
    // Inside the circle the check has already moved the marker and sent the event, so returning
    // here avoids a second one.
    if (checkSliderPosition(location) || !_background)
        return;
    updateSliderPosition(location);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

} // namespace extension
} // namespace e2d
