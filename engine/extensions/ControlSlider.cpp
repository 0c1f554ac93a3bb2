/*
 * Ties a value to the horizontal position of a thumb on a background bar. A touch is turned into a
 * point on the bar and then into a value; setValue clamps it, lays the sprites out and notifies
 * listeners, and a value or bound set from code joins at that last step. Two thumb sprites share
 * one position, and which of them is visible shows whether a drag is on. The began and ended steps
 * use both thumbs without testing them, so the initialiser must have succeeded.
 */
#include "extensions/ControlSlider.h"

#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"
#include "base/events/Touch.h"
#include "extensions/ControlSupport.h"
#include "extensions/RetainedSlot.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace extension {

ControlSlider* ControlSlider::create(const std::string& bgFile, const std::string& progressFile,
                                     const std::string& thumbFile)
{
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile));
}

ControlSlider* ControlSlider::create(const std::string& bgFile, const std::string& progressFile,
                                     const std::string& thumbFile, const std::string& selectedThumbSpriteFile)
{
    return create(Sprite::create(bgFile), Sprite::create(progressFile), Sprite::create(thumbFile),
                  Sprite::create(selectedThumbSpriteFile));
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    return initAutoreleased(new (std::nothrow) ControlSlider(), [&](ControlSlider* made) {
        return made->initWithSprites(backgroundSprite, progressSprite, thumbSprite);
    });
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite)
{
    return initAutoreleased(new (std::nothrow) ControlSlider(), [&](ControlSlider* made) {
        return made->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite);
    });
}

ControlSlider::~ControlSlider()
{
    clearRetained(_thumbSprite);
    clearRetained(_selectedThumbSprite);
    clearRetained(_progressSprite);
    clearRetained(_backgroundSprite);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite)
{
    // Tested here because the texture is read from the thumb before the full initialiser checks
    // the sprites.
    if (!thumbSprite)
        return false;
    // The pressed look is a second sprite from the same texture area, coloured grey, for callers
    // that supply no image of their own.
    Sprite* selected = Sprite::createWithTexture(thumbSprite->getTexture(), thumbSprite->getTextureRect());
    if (!selected)
        return false;
    selected->setColor(Color3B::GRAY);
    return initWithSprites(backgroundSprite, progressSprite, thumbSprite, selected);
}

bool ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                    Sprite* selectedThumbSprite)
{
    if (!Control::init())
        return false;
    if (!backgroundSprite || !progressSprite || !thumbSprite || !selectedThumbSprite)
        return false;
    setIgnoreAnchorPointForPosition(false);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);
    setSelectedThumbSprite(selectedThumbSprite);

    // The content size covers the background and thumb as they stand now, so a thumb taller than
    // the bar counts too; the positions below use half of that height.
    const Rect box = ControlSupport::unionOfRects(backgroundSprite->getBoundingBox(), thumbSprite->getBoundingBox());
    setContentSize(box.size);
    const float h = _contentSize.height / 2;

    _backgroundSprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, h));
    addChild(_backgroundSprite);
    _progressSprite->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressSprite->setPosition(Vec2(0.0f, h));
    addChild(_progressSprite);
    _thumbSprite->setPosition(Vec2(0.0f, h));
    addChild(_thumbSprite);
    _selectedThumbSprite->setPosition(Vec2(0.0f, h));
    _selectedThumbSprite->setVisible(false);
    addChild(_selectedThumbSprite);

    _minimumValue = 0.0f;
    _maximumValue = 1.0f;
    _minimumAllowedValue = 0.0f;
    _maximumAllowedValue = 1.0f;
    setValue(_minimumValue);
    return true;
}

// Swaps the held reference only. A sprite set later is not added as a child here, and its x
// follows at the next layout.
void ControlSlider::setThumbSprite(Sprite* sprite)
{
    assignRetained(_thumbSprite, sprite);
}

void ControlSlider::setSelectedThumbSprite(Sprite* sprite)
{
    assignRetained(_selectedThumbSprite, sprite);
}

void ControlSlider::setProgressSprite(Sprite* sprite)
{
    assignRetained(_progressSprite, sprite);
}

void ControlSlider::setBackgroundSprite(Sprite* sprite)
{
    assignRetained(_backgroundSprite, sprite);
}

void ControlSlider::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    if (_thumbSprite)
        _thumbSprite->setOpacity(enabled ? 255 : 128);
}

// Only the minimum and maximum count here, not the allowed bounds, so code may set a value that a
// touch cannot reach. Listeners are told even if the value stays the same.
void ControlSlider::setValue(float value)
{
    _value = std::max(_minimumValue, std::min(value, _maximumValue));
    needsLayout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSlider::setMinimumValue(float minimumValue)
{
    _minimumValue = minimumValue;
    _minimumAllowedValue = minimumValue;
    if (_minimumValue >= _maximumValue)
        _maximumValue = _minimumValue + 1.0f;
    setValue(_value);
}

void ControlSlider::setMaximumValue(float maximumValue)
{
    _maximumValue = maximumValue;
    _maximumAllowedValue = maximumValue;
    if (_maximumValue <= _minimumValue)
        _minimumValue = _maximumValue - 1.0f;
    setValue(_value);
}

bool ControlSlider::isTouchInside(Touch* touch)
{
    Vec2 location = touch->getLocation();
    if (_parent)
        location = _parent->convertToNodeSpace(location);
    // The box is in the parent's space, hence the conversion above. It grows by half a thumb on
    // each side, since the thumb overhangs at both ends: 100 to 300 with a 20 wide thumb takes
    // touches from 90 to 310.
    Rect box = getBoundingBox();
    const float thumbWidth = _thumbSprite ? _thumbSprite->getContentSize().width : 0.0f;
    box.size.width += thumbWidth;
    box.origin.x -= thumbWidth / 2;
    return box.containsPoint(location);
}

Vec2 ControlSlider::locationFromTouch(Touch* touch)
{
    Vec2 location = convertToNodeSpace(touch->getLocation());
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    // A finger beyond an end of the bar counts as being at that end.
    location.x = std::max(0.0f, std::min(location.x, width));
    return location;
}

float ControlSlider::valueForLocation(const Vec2& location) const
{
    const float width = _backgroundSprite ? _backgroundSprite->getContentSize().width : 0.0f;
    // A background without width has no position to measure: the minimum.
    const float fraction = width > 0.0f ? location.x / width : 0.0f;
    // On a 200 wide bar with bounds 10 and 20, an x of 50 gives 12.5; an allowed maximum of 12
    // would then cut it to 12.
    float value = _minimumValue + fraction * (_maximumValue - _minimumValue);
    value = std::min(value, _maximumAllowedValue);
    return std::max(value, _minimumAllowedValue);
}

void ControlSlider::needsLayout()
{
    if (!_thumbSprite || !_selectedThumbSprite || !_backgroundSprite || !_progressSprite)
        return;
    const float range = _maximumValue - _minimumValue;
    // An empty range (possible only through setters called in a bad order)
    // shows the bar empty instead of dividing by zero.
    const float percent = range != 0.0f ? (_value - _minimumValue) / range : 0.0f;
    const float x = percent * _backgroundSprite->getContentSize().width;
    _thumbSprite->setPositionX(x);
    _selectedThumbSprite->setPositionX(x);
    // Only the width is replaced, so the fill is cropped rather than squeezed: a quarter of the
    // range on a 200 wide bar shows 50 points.
    Rect rect = _progressSprite->getTextureRect();
    rect.size.width = x;
    _progressSprite->setTextureRect(rect, _progressSprite->isTextureRectRotated(), rect.size);
}

void ControlSlider::sliderBegan(const Vec2& location)
{
    setSelected(true);
    _thumbSprite->setVisible(false);
    _selectedThumbSprite->setVisible(true);
    setValue(valueForLocation(location));
}

void ControlSlider::sliderMoved(const Vec2& location)
{
    setValue(valueForLocation(location));
}

void ControlSlider::sliderEnded(const Vec2&)
{
    // The thumb's x was set from the value, so this reads the value back and sends a last
    // VALUE_CHANGED while isSelected is still true. Without a running drag only the thumbs are
    // restored.
    if (isSelected())
        setValue(valueForLocation(_thumbSprite->getPosition()));
    _thumbSprite->setVisible(true);
    _selectedThumbSprite->setVisible(false);
    setSelected(false);
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible())
        return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*)
{
    sliderMoved(locationFromTouch(touch));
}

void ControlSlider::onTouchEnded(Touch*, Event*)
{
    // sliderEnded ignores its location, so zero will do.
    sliderEnded(Vec2::ZERO);
}

} // namespace extension
} // namespace e2d
