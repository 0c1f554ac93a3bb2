/*
 * Turns a touch on the ring into a hue, and a hue into a slider position. Both directions meet in
 * setHuePercentage, which keeps the two stored values in step and moves the sprite; a touch also
 * sends VALUE_CHANGED, while a hue set from code stays silent. Initialisation has to succeed
 * first, because the centre and radius are worked out from the background image and the stored
 * start position.
 */
#include "extensions/ControlHuePicker.h"

#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"
#include "extensions/ControlSupport.h"
#include "extensions/RetainedSlot.h"

#include <cmath>
#include <new>

namespace e2d {
namespace extension {

namespace {

// The ring's inner and outer radius around its touch centre, which sits 10
// points left of the picker's origin (exclusive bounds).
constexpr double kRingInner = 59.0;
constexpr double kRingOuter = 80.0;
constexpr double kRingCentreOffsetX = 10.0;
// The slider runs this far inside the ring image's outer edge.
constexpr float kSliderInset = 15.0f;

} // namespace

ControlHuePicker* ControlHuePicker::create(Node* target, const Vec2& pos)
{
    return initAutoreleased(new (std::nothrow) ControlHuePicker(),
                            [&](ControlHuePicker* made) { return made->initWithTargetAndPos(target, pos); });
}

ControlHuePicker::~ControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    clearRetained(_background);
    clearRetained(_slider);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, const Vec2& pos)
{
    if (!Control::init())
        return false;
    setBackground(ControlSupport::addSpriteToTarget("huePickerBackground.png", target, pos, Vec2::ZERO));
    setSlider(ControlSupport::addSpriteToTarget("colourPicker.png", target, pos, Vec2(0.5f, 0.5f)));
    // Without its images the picker has no ring to measure.
    if (!_background || !_slider)
        return false;
    _slider->setPosition(Vec2(pos.x, pos.y + _background->getBoundingBox().size.height * 0.5f));
    _startPos = pos;
    _hue = 0.0f;
    _huePercentage = 0.0f;
    return true;
}

void ControlHuePicker::setBackground(Sprite* sprite)
{
    assignRetained(_background, sprite);
}

void ControlHuePicker::setSlider(Sprite* sprite)
{
    assignRetained(_slider, sprite);
}

void ControlHuePicker::setHue(float hueValue)
{
    _hue = hueValue;
    setHuePercentage(_hue / 360.0f);
}

// The sprite's angle runs half a turn behind the hue, so hue 0 lies left of the centre, 90 below
// it and 180 (percentage 0.5, angle 0) to its right. Without sprites the numbers are still stored
// and only the move is skipped.
void ControlHuePicker::setHuePercentage(float hueValueInPercent)
{
    _huePercentage = hueValueInPercent;
    _hue = _huePercentage * 360.0f;
    if (!_background || !_slider)
        return;
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width * 0.5f, _startPos.y + box.size.height * 0.5f);
    const float radius = box.size.width * 0.5f - kSliderInset;
    const float angle = (_huePercentage * 360.0f - 180.0f) * 0.017453292f;
    _slider->setPosition(Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

void ControlHuePicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_slider)
        _slider->setOpacity(enabled ? 255 : 128);
}

bool ControlHuePicker::checkSliderPosition(const Vec2& location)
{
    const double dx = static_cast<double>(location.x) + kRingCentreOffsetX;
    const double dy = static_cast<double>(location.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The negated test also turns away a distance that is not a number. The point (30, 60) passes:
    // dx is 40 and the distance about 72.
    if (!(distance > kRingInner && distance < kRingOuter) || !_background)
        return false;
    const Rect box = _background->getBoundingBox();
    const Vec2 centre(_startPos.x + box.size.width * 0.5f, _startPos.y + box.size.height * 0.5f);
    // atan2 gives -180 to 180 degrees; the added half turn makes that 0 to 360 and matches the
    // half turn taken off in setHuePercentage.
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x) * 57.29578f + 180.0f;
    setHue(angle);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    return true;
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isVisible())
        return false;
    return checkSliderPosition(getTouchLocation(touch));
}

// Off the ring nothing changes and no event goes out; the drag takes hold again once it is back on
// the ring.
void ControlHuePicker::onTouchMoved(Touch* touch, Event*)
{
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace e2d
