/*
 * Draws the switch as a strip, the on sprite followed by the off sprite with the thumb over their
 * seam, seen through a clipping node shaped by the mask. One number, _sliderXPosition, places the
 * whole strip: drags and the tween both pass through setSliderXPosition, which bounds it and calls
 * needsLayout to derive the positions. The parts are retained here as well as being children of
 * the clipper.
 */
#include "extensions/ControlSwitchSprite.h"

#include "2d/layers/ClippingNode.h"
#include "2d/text/Label.h"
#include "extensions/RetainedSlot.h"
#include "renderer/Texture2D.h"

#include <new>

namespace e2d {
namespace extension {

namespace {

// Stencil pixels need more alpha than this for the strip to show through, so the mask's
// transparent areas cut it off.
constexpr float kMaskAlphaThreshold = 0.1f;

} // namespace

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                                 Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    auto* sprite = new (std::nothrow) ControlSwitchSprite();
    if (!sprite)
        return nullptr;
    if (!sprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        // A failed initialisation can leave some slots filled; the destructor releases them.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

ControlSwitchSprite::~ControlSwitchSprite()
{
    clearRetained(_onSprite);
    clearRetained(_offSprite);
    clearRetained(_thumbSprite);
    clearRetained(_onLabel);
    clearRetained(_offLabel);
    clearRetained(_clipperStencil);
    clearRetained(_maskTexture);
}

bool ControlSwitchSprite::initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite,
                                             Sprite* thumbSprite, Label* onLabel, Label* offLabel)
{
    if (!maskSprite || !onSprite || !offSprite || !thumbSprite)
        return false;
    if (!Sprite::initWithTexture(maskSprite->getTexture()))
        return false;
    _onPosition = 0.0f;
    // Chosen so that the thumb ends flush with the left edge. An on sprite 80 wide and a thumb 30
    // wide give 15 - 80 = -65, which puts the thumb's centre at 80 - 65 = 15.
    _offPosition = thumbSprite->getContentSize().width * 0.5f - onSprite->getContentSize().width;
    _sliderXPosition = _onPosition;
    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);

    // The stencil is a new sprite on the mask's texture; the mask sprite itself is not added to
    // the tree.
    Sprite* stencil = Sprite::createWithTexture(maskSprite->getTexture());
    ClippingNode* clipper = ClippingNode::create();
    if (!stencil || !clipper)
        return false;
    assignRetained(_clipperStencil, stencil);
    clipper->setAlphaThreshold(kMaskAlphaThreshold);
    clipper->setStencil(stencil);
    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel)
        clipper->addChild(onLabel);
    if (offLabel)
        clipper->addChild(offLabel);
    // Added last so that it draws over both sprites and their labels.
    clipper->addChild(thumbSprite);
    _clipper = clipper;
    addChild(clipper);

    setMaskTexture(maskSprite->getTexture());
    // The size is the mask's, not the longer strip's, and ControlSwitch copies it for its own
    // content size. The texture has to be set before this and before needsLayout, which does
    // nothing without it.
    setContentSize(_maskTexture->getContentSize());
    needsLayout();
    return true;
}

void ControlSwitchSprite::setMaskTexture(Texture2D* texture)
{
    assignRetained(_maskTexture, texture);
}

void ControlSwitchSprite::setOnSprite(Sprite* sprite)
{
    assignRetained(_onSprite, sprite);
}

void ControlSwitchSprite::setOffSprite(Sprite* sprite)
{
    assignRetained(_offSprite, sprite);
}

void ControlSwitchSprite::setThumbSprite(Sprite* sprite)
{
    assignRetained(_thumbSprite, sprite);
}

void ControlSwitchSprite::setOnLabel(Label* label)
{
    assignRetained(_onLabel, label);
}

void ControlSwitchSprite::setOffLabel(Label* label)
{
    assignRetained(_offLabel, label);
}

// The key is ignored, since the slider offset is the one value tweened here.
void ControlSwitchSprite::updateTweenAction(float value, const std::string&)
{
    setSliderXPosition(value);
}

void ControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // The off position is the lower bound and the on position, 0, the upper: with -65 as the off
    // position, 12 becomes 0 and -70 becomes -65.
    if (sliderXPosition <= _offPosition)
        sliderXPosition = _offPosition;
    else if (sliderXPosition >= _onPosition)
        sliderXPosition = _onPosition;
    _sliderXPosition = sliderXPosition;
    needsLayout();
}

void ControlSwitchSprite::needsLayout()
{
    // The setters can leave a slot empty, and the layout needs the sizes of all four.
    if (!_onSprite || !_offSprite || !_thumbSprite || !_maskTexture)
        return;
    const float x = _sliderXPosition;
    const Size on = _onSprite->getContentSize();
    const Size off = _offSprite->getContentSize();
    const Size mask = _maskTexture->getContentSize();
    const float thumbWidth = _thumbSprite->getContentSize().width;

    // With on and off sprites 80 wide and x at -65, the on sprite covers -65 to 15 and the off
    // sprite 15 to 95, so the seam lies at 15, under the thumb's centre.
    _onSprite->setPosition(Vec2(on.width * 0.5f + x, on.height * 0.5f));
    _offSprite->setPosition(Vec2(on.width + off.width * 0.5f + x, off.height * 0.5f));
    _thumbSprite->setPosition(Vec2(on.width + x, mask.height * 0.5f));
    if (_clipperStencil)
        _clipperStencil->setPosition(Vec2(mask.width * 0.5f, mask.height * 0.5f));
    // Each label follows its sprite, moved a sixth of the thumb's width away from the seam that
    // the thumb covers.
    if (_onLabel) {
        _onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _onLabel->setPosition(Vec2(_onSprite->getPositionX() - thumbWidth / 6, on.height * 0.5f));
    }
    if (_offLabel) {
        _offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        _offLabel->setPosition(Vec2(_offSprite->getPositionX() + thumbWidth / 6, off.height * 0.5f));
    }
    setFlippedY(true);
}

} // namespace extension
} // namespace e2d
