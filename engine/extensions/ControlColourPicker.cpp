/*
 * Joins a hue picker and a saturation and brightness picker into one colour control, with _hsv as
 * the shared value. When a picker moves, its handler copies the new components into _hsv, shows
 * them as the node's colour and sends VALUE_CHANGED. setColor works the other way: it derives _hsv
 * from the colour and moves both pickers to it.
 */
#include "extensions/ControlColourPicker.h"

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "extensions/ControlHuePicker.h"
#include "extensions/ControlSaturationBrightnessPicker.h"
#include "extensions/RetainedSlot.h"

#include <cmath>
#include <new>

namespace e2d {
namespace extension {

namespace {

const char* const kSheetPlist = "extensions/CCControlColourPickerSpriteSheet.plist";
const char* const kSheetImage = "extensions/CCControlColourPickerSpriteSheet.png";
constexpr int kSheetCapacity = 29;

// A grey has no hue (NaN); the ring shows it at 0 rather than nowhere.
float ringHue(double hue)
{
    return std::isnan(hue) ? 0.0f : static_cast<float>(hue);
}

std::uint8_t byteOf(double component)
{
    // Truncates rather than rounds: 1.0 gives 255 and 0.5 gives 127. The component must lie
    // between 0 and 1 to fit a byte.
    return static_cast<std::uint8_t>(component * 255.0);
}

} // namespace

ControlColourPicker* ControlColourPicker::create()
{
    return initAutoreleased(new (std::nothrow) ControlColourPicker());
}

ControlColourPicker::~ControlColourPicker()
{
    clearRetained(_background);
    clearRetained(_huePicker);
    clearRetained(_colourPicker);
}

bool ControlColourPicker::init()
{
    if (!Control::init())
        return false;
    // The frames must be in the cache before the background and the pickers look up their sprites
    // by frame name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetPlist);
    SpriteBatchNode* sheet = SpriteBatchNode::create(kSheetImage, kSheetCapacity);
    if (!sheet) {
        log("ControlColourPicker::init failed: no sprite sheet %s", kSheetImage);
        return false;
    }
    addChild(sheet);

    _hsv = HsvColour();
    setBackground(
        ControlSupport::addSpriteToTarget("menuColourPanelBackground.png", sheet, Vec2::ZERO, Vec2(0.5f, 0.5f)));
    if (!_background) {
        log("ControlColourPicker::init failed: no sprite frame menuColourPanelBackground.png");
        return false;
    }
    // The lower left corner of the background, from which both pickers are placed. For a 200 x 200
    // background centred on the origin it is (-100, -100), which puts the hue picker at (-92, -92)
    // and the square at (-72, -72).
    const Vec2 corner = _background->getPosition() -
                        Vec2(_background->getContentSize().width, _background->getContentSize().height) * 0.5f;

    setHuePicker(ControlHuePicker::create(sheet, corner + Vec2(8, 8)));
    setcolourPicker(ControlSaturationBrightnessPicker::create(sheet, corner + Vec2(28, 28)));
    if (!_huePicker || !_colourPicker) {
        log("ControlColourPicker::init failed: a picker part is missing its sprite frames");
        return false;
    }
    _huePicker->addTargetWithActionForControlEvents(
        this, E2D_CONTROL_SELECTOR(ControlColourPicker::hueSliderValueChanged), EventType::VALUE_CHANGED);
    _colourPicker->addTargetWithActionForControlEvents(
        this, E2D_CONTROL_SELECTOR(ControlColourPicker::colourSliderValueChanged), EventType::VALUE_CHANGED);

    updateHueAndControlPicker();
    addChild(_huePicker);
    addChild(_colourPicker);
    setContentSize(_background->getContentSize());
    return true;
}

void ControlColourPicker::setcolourPicker(ControlSaturationBrightnessPicker* picker)
{
    assignRetained(_colourPicker, picker);
}

void ControlColourPicker::setHuePicker(ControlHuePicker* picker)
{
    assignRetained(_huePicker, picker);
}

void ControlColourPicker::setBackground(Sprite* sprite)
{
    assignRetained(_background, sprite);
}

void ControlColourPicker::setColor(const Color3B& colour)
{
    Control::setColor(colour);
    RgbaColour rgba;
    // Bytes become fractions from 0 to 1, so 51 gives 0.2.
    rgba.r = colour.r / 255.0;
    rgba.g = colour.g / 255.0;
    rgba.b = colour.b / 255.0;
    rgba.a = 1.0;
    _hsv = ControlSupport::hsvFromRgb(rgba);
    updateHueAndControlPicker();
}

void ControlColourPicker::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    // The pickers are made after Control::init, so a call may come before they exist.
    if (_huePicker)
        _huePicker->setEnabled(enabled);
    if (_colourPicker)
        _colourPicker->setEnabled(enabled);
}

bool ControlColourPicker::onTouchBegan(Touch*, Event*)
{
    // The pickers are controls with touch listeners of their own, so the panel leaves touches to
    // them.
    return false;
}

void ControlColourPicker::showHsvAsColour()
{
    const RgbaColour rgb = ControlSupport::rgbFromHsv(_hsv);
    // Calls the base setter on purpose: this class's setColor would derive _hsv again from the
    // truncated bytes, losing the hue of a grey, and would move the draggers during a drag.
    Control::setColor(Color3B(byteOf(rgb.r), byteOf(rgb.g), byteOf(rgb.b)));
}

void ControlColourPicker::updateControlPicker()
{
    // Leaves the dragger where it is, since a new hue changes neither saturation nor brightness.
    // Both pickers must exist.
    _huePicker->setHue(ringHue(_hsv.h));
    _colourPicker->updateWithHSV(_hsv);
}

void ControlColourPicker::updateHueAndControlPicker()
{
    // setColor can get here without pickers; _hsv is then updated but nothing is moved.
    if (!_huePicker || !_colourPicker)
        return;
    _huePicker->setHue(ringHue(_hsv.h));
    _colourPicker->updateWithHSV(_hsv);
    _colourPicker->updateDraggerWithHSV(_hsv);
}

void ControlColourPicker::hueSliderValueChanged(Ref* sender, EventType)
{
    // The cast relies on this handler being registered with the hue picker alone.
    auto* hue = static_cast<ControlHuePicker*>(sender);
    _hsv.h = hue->getHue();
    showHsvAsColour();
    // Sent after the colour is set, so actions read the new one. If an action calls setColor, the
    // update below already uses the _hsv it left.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    updateControlPicker();
}

void ControlColourPicker::colourSliderValueChanged(Ref* sender, EventType)
{
    auto* square = static_cast<ControlSaturationBrightnessPicker*>(sender);
    // Only these two components are taken; the hue stays, so the ring needs no update.
    _hsv.s = square->getSaturation();
    _hsv.v = square->getBrightness();
    showHsvAsColour();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

} // namespace extension
} // namespace e2d
