/*
 * Forwards text, font, alignment and effects to an inner Label and mirrors that label's size on
 * the outer node. Setters that can change the size raise _contentDirty, and visit copies the new
 * size before drawing. Code that asks for the size or bounding box between frames gets a fresh
 * copy at once, without waiting for visit. The constructor makes the inner label, so every other
 * method can rely on it.
 */
#include "2d/text/LabelTTF.h"

#include "base/StringUtils.h"

namespace e2d {

LabelTTF::LabelTTF()
{
    _renderLabel = Label::create();
    // With a zero anchor the inner label's lower left corner sits on this node's origin, so the
    // size copied from it describes the same rectangle. The outer node is the one anchored at its
    // centre.
    _renderLabel->setAnchorPoint(Vec2::ZERO);
    addChild(_renderLabel);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Colour and opacity set on this node reach the inner label, which does the drawing, through
    // cascading.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

LabelTTF* LabelTTF::create()
{
    // No init call is needed: the constructor has already made an empty inner label that the
    // setters can fill.
    auto* label = new LabelTTF();
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize, const Size& dimensions,
                           TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new LabelTTF();
    label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    label->autorelease();
    return label;
}

LabelTTF* LabelTTF::createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    auto* label = new LabelTTF();
    label->initWithStringAndTextDefinition(text, textDefinition);
    label->autorelease();
    return label;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    _renderLabel->setString(text);
    _renderLabel->setSystemFontSize(fontSize);
    _renderLabel->setDimensions(dimensions.width, dimensions.height);
    _renderLabel->setAlignment(hAlignment, vAlignment);
    _renderLabel->setSystemFontName(fontName);
    // The new size isn't read here; the flag leaves that to the next visit, so several setters in
    // a row cost one copy.
    _contentDirty = true;
    return true;
}

bool LabelTTF::initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition)
{
    _renderLabel->setFontDefinition(textDefinition);
    _renderLabel->setString(text);
    _contentDirty = true;
    return true;
}

void LabelTTF::setString(const std::string& text)
{
    _renderLabel->setString(text);
    _contentDirty = true;
}

void LabelTTF::setFlippedX(bool flippedX)
{
    _renderLabel->setScaleX(flippedX ? -1.0f : 1.0f);
}

void LabelTTF::setFlippedY(bool flippedY)
{
    _renderLabel->setScaleY(flippedY ? -1.0f : 1.0f);
}

void LabelTTF::setTextDefinition(const FontDefinition& theDefinition)
{
    _renderLabel->setFontDefinition(theDefinition);
    _contentDirty = true;
}

const FontDefinition& LabelTTF::getTextDefinition()
{
    // Copied into a member so that a reference can be returned. The next call overwrites what an
    // earlier reference shows.
    _fontDefinition = _renderLabel->getFontDefinition();
    return _fontDefinition;
}

void LabelTTF::enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool)
{
    // Opacity is a fraction from 0 to 1: 0.5 * 255 is 127.5, stored as 127. The blur loses its
    // fraction as well, so 2.9 becomes 2.
    _renderLabel->enableShadow(Color4B(0, 0, 0, static_cast<std::uint8_t>(shadowOpacity * 255)), shadowOffset,
                               static_cast<int>(shadowBlur));
    _contentDirty = true;
}

void LabelTTF::disableShadow(bool)
{
    // The inner label can only turn every effect off at once here.
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::enableStroke(const Color3B& strokeColor, float strokeSize, bool)
{
    // The stroke is opaque, and its size is cut to a whole number: 1.8 gives an outline of 1.
    _renderLabel->enableOutline(Color4B(strokeColor, 255), static_cast<int>(strokeSize));
    _contentDirty = true;
}

void LabelTTF::disableStroke(bool)
{
    _renderLabel->disableEffect();
    _contentDirty = true;
}

void LabelTTF::setFontFillColor(const Color3B& tintColor, bool)
{
    // A colour change leaves the size alone, so _contentDirty isn't raised.
    _renderLabel->setTextColor(Color4B(tintColor, 255));
}

void LabelTTF::setHorizontalAlignment(TextHAlignment alignment)
{
    // The inner label takes both axes in one call, so the other axis is read back and passed
    // unchanged.
    _renderLabel->setAlignment(alignment, _renderLabel->getVerticalAlignment());
    _contentDirty = true;
}

void LabelTTF::setVerticalAlignment(TextVAlignment verticalAlignment)
{
    _renderLabel->setAlignment(_renderLabel->getHorizontalAlignment(), verticalAlignment);
    _contentDirty = true;
}

void LabelTTF::setDimensions(const Size& dim)
{
    _renderLabel->setDimensions(dim.width, dim.height);
    _contentDirty = true;
}

void LabelTTF::setFontSize(float fontSize)
{
    _renderLabel->setSystemFontSize(fontSize);
    _contentDirty = true;
}

void LabelTTF::setFontName(const std::string& fontName)
{
    _renderLabel->setSystemFontName(fontName);
    _contentDirty = true;
}

void LabelTTF::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // Must run before Node::visit, because the anchor offset in this node's transform depends on
    // its content size.
    if (_contentDirty) {
        Node::setContentSize(_renderLabel->getContentSize());
        _contentDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

const Size& LabelTTF::getContentSize() const
{
    // The text may have changed since the last visit, so the size is copied on each read, which
    // needs the const_cast. _contentDirty stays as it was; the next visit at worst repeats the
    // copy.
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return _contentSize;
}

Rect LabelTTF::getBoundingBox() const
{
    // Node works out the box from its own stored size, so that size has to be refreshed first.
    const_cast<LabelTTF*>(this)->Node::setContentSize(_renderLabel->getContentSize());
    return Node::getBoundingBox();
}

std::string LabelTTF::getDescription() const
{
    return StringUtils::format("<LabelTTF | FontName = %s, FontSize = %f, Label = '%s'>",
                               _renderLabel->getSystemFontName().c_str(), _renderLabel->getSystemFontSize(),
                               _renderLabel->getString().c_str());
}

} // namespace e2d
