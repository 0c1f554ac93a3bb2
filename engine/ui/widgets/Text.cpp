/*
 * Shows a string through a single label that is a protected child of the widget. Setters pass
 * their values to the label, and those that can change its measured size finish with
 * labelChanged(). adaptRenderers() later fits the label to the widget when its dirty flag is set,
 * and records the resting scale that the pressed and normal looks build on. _type remembers
 * whether the font is a file or a platform font, which decides how sizes are applied and whether
 * glow is possible. Cloning replays the model's settings through the same setters.
 */
#include "ui/widgets/Text.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"

#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {
// Its constructor runs during static initialisation and registers the creator under the name
// "Text", so the factory can build this widget by name.
const ObjectFactory::TInfo s_textType("Text", &Text::createInstance);

// The label keeps effect colours as floats; scripts and clones see bytes.
Color4B textEffectBytes(const Color4F& c)
{
    // Components are expected in 0 to 1 and the fraction is cut off, not rounded: 0.5 gives 127.5
    // and so 127, while 1.0 gives 255.
    return Color4B(static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                   static_cast<std::uint8_t>(c.b * 255), static_cast<std::uint8_t>(c.a * 255));
}
} // namespace

Text* Text::create()
{
    return initAutoreleased(new (std::nothrow) Text());
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize)
{
    return initAutoreleased(new (std::nothrow) Text(),
                            [&](Text* made) { return made->init(textContent, fontName, fontSize); });
}

Ref* Text::createInstance()
{
    return Text::create();
}

bool Text::init()
{
    return Widget::init();
}

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize)
{
    // The setters below use _labelRenderer without a null check, so the base init has to succeed
    // first.
    if (!Widget::init())
        return false;
    // The name goes before the size because it settles _type, and setFontSize() picks the TrueType
    // or platform path from that.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(textContent);
    return true;
}

void Text::createRenderers()
{
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, -1, -1);
}

// ---- text and font --------------------------------------------------------------

void Text::setString(const std::string& text)
{
    setLabelString(text);
}

const std::string& Text::getString() const
{
    return _labelRenderer->getString();
}

void Text::setFontName(const std::string& name)
{
    applyFontName(name, true);
}

// Sets the font from a file when one of that name exists, otherwise as a platform font. The given
// flag is handed to the label with a platform name: setFontName() passes true, while cloning
// passes on the model's own flag.
void Text::applyFontName(const std::string& name, bool given)
{
    std::string fontName = name;
    // An empty name is replaced by the configured default. Asking hasInstance() first keeps a mere
    // font change from creating the Director.
    if (fontName.empty() && Director::hasInstance())
        fontName = Director::getInstance()->getGlobalConfig("DEFAULT_FONT_NAME").asString();
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = fontName;
        config.fontSize = _fontSize;
        _labelRenderer->setTTFConfig(config);
        _type = Type::TTF;
    } else {
        _labelRenderer->nameSystemFont(fontName, given);
        // Has to be checked before _type changes on the next line; a refresh is asked for only
        // when leaving a TrueType font.
        if (_type == Type::TTF)
            _labelRenderer->requestSystemFontRefresh();
        _type = Type::SYSTEM;
    }
    // Keeps the resolved name, so after an empty argument this holds the configured default, and a
    // clone receives that name.
    _fontName = fontName;
    labelChanged();
}

void Text::setFontSize(float size)
{
    // A refused size leaves both the label and _fontSize untouched. Zero is allowed.
    if (!std::isfinite(size) || size < 0) {
        log("Text::setFontSize refused: size %g", static_cast<double>(size));
        return;
    }
    if (_type != Type::SYSTEM) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    } else {
        _labelRenderer->setSystemFontSize(size);
    }
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size)
{
    _labelRenderer->setDimensions(size.width, size.height);
    // With a fixed size the text area also becomes the custom size; when the size is ignored, only
    // the label's dimensions change.
    if (!_ignoreSize)
        _customSize = size;
    labelChanged();
}

const Size& Text::getTextAreaSize() const
{
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    _labelRenderer->setAlignment(alignment, _labelRenderer->getVerticalAlignment());
}

TextHAlignment Text::getTextHorizontalAlignment() const
{
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    _labelRenderer->setAlignment(_labelRenderer->getHorizontalAlignment(), alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const
{
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextColor(const Color4B& color)
{
    _labelRenderer->setTextColor(color);
}

const Color4B& Text::getTextColor() const
{
    return _labelRenderer->getTextColor();
}

// ---- pressed look and size adaptation -------------------------------------------------

void Text::showNormalState()
{
    if (!_touchScaleChangeEnabled)
        return;
    _labelRenderer->setScaleX(_normalScaleValueX);
    _labelRenderer->setScaleY(_normalScaleValueY);
}

void Text::showPressedState()
{
    if (!_touchScaleChangeEnabled)
        return;
    // The offset is added to each axis, not multiplied: with an offset of 0.1, resting scales of
    // 1.0 and 0.5 become 1.1 and 0.6. showNormalState() returns to the stored values, so repeated
    // presses do not build up.
    _labelRenderer->setScaleX(_normalScaleValueX + _onSelectedScaleOffset);
    _labelRenderer->setScaleY(_normalScaleValueY + _onSelectedScaleOffset);
}

void Text::adaptRenderers()
{
    if (!_labelRendererAdaptDirty)
        return;
    _labelRendererAdaptDirty = false;
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        // The label is laid out in the widget's box first and measured afterwards, since the
        // dimensions can change the size it reports.
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size textureSize = _labelRenderer->getContentSize();
        // A label without extent, such as one with no text, would cause a division by zero below.
        // Returning here leaves the position and the stored resting scales as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        // Stretches whatever the label measures to fill the widget: a 200 x 50 widget with a label
        // of 100 x 50 gets scales of 2 and 1.
        const float scaleX = _contentSize.width / textureSize.width;
        const float scaleY = _contentSize.height / textureSize.height;
        _labelRenderer->setScaleX(scaleX);
        _labelRenderer->setScaleY(scaleY);
        _normalScaleValueX = scaleX;
        _normalScaleValueY = scaleY;
    }
    _labelRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Size Text::getAutoRenderSize()
{
    if (_ignoreSize)
        return _labelRenderer->getContentSize();
    // Dimensions of 0 lift the limits so the label reports the room its text needs unwrapped. The
    // widget's content size is put back before returning, otherwise the label would stay
    // unconstrained.
    _labelRenderer->setDimensions(0, 0);
    const Size needed = _labelRenderer->getContentSize();
    _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    return needed;
}

Color4B Text::getOutlineColor() const
{
    // Reads the same label value as getEffectColor(), whichever effect is on.
    return _labelRenderer->getEffectColor();
}

Sprite* Text::getLetter(int index)
{
    return _labelRenderer->getLetter(index);
}

// ---- effects ------------------------------------------------------------------------

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius)
{
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize)
{
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    labelChanged();
}

void Text::enableGlow(const Color4B& glowColor)
{
    // Glow is applied to TrueType fonts only; with a platform font the call does nothing.
    if (_type == Type::TTF)
        _labelRenderer->enableGlow(glowColor);
}

void Text::disableEffect()
{
    _labelRenderer->disableEffect();
    labelChanged();
}

void Text::disableEffect(LabelEffect effect)
{
    _labelRenderer->disableEffect(effect);
    // Of the single effects, only removing the outline counts as a change of the label's size;
    // enableOutline() likewise ends in labelChanged().
    if (effect == LabelEffect::OUTLINE)
        labelChanged();
}

void Text::enableItalics()
{
    // Slants the whole label by 12 degrees instead of choosing an italic font, so it works the
    // same for each font type.
    _labelRenderer->setRotationSkewX(12.0f);
}

void Text::enableBold()
{
    _labelRenderer->enableBold();
}

void Text::enableUnderline()
{
    _labelRenderer->enableUnderline();
}

void Text::enableStrikethrough()
{
    _labelRenderer->enableStrikethrough();
}

bool Text::isShadowEnabled() const
{
    return _labelRenderer->isShadowEnabled();
}

Size Text::getShadowOffset() const
{
    return _labelRenderer->getShadowOffset();
}

float Text::getShadowBlurRadius() const
{
    return _labelRenderer->getShadowBlurRadius();
}

Color4B Text::getShadowColor() const
{
    return textEffectBytes(_labelRenderer->getShadowColor());
}

Color4B Text::getEffectColor() const
{
    return _labelRenderer->getEffectColor();
}

int Text::getOutlineSize() const
{
    return static_cast<int>(_labelRenderer->getOutlineSize());
}

LabelEffect Text::getLabelEffectType() const
{
    return _labelRenderer->getLabelEffectType();
}

// ---- cloning --------------------------------------------------------------------------

Widget* Text::createCloneInstance()
{
    return Text::create();
}

void Text::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<Text*>(source);
    if (!model)
        return;
    Label* from = model->_labelRenderer;
    // Goes round setFontName(), which would mark the font as explicitly given even if the model's
    // was not. Font and size come before the text and the effects because they fix _type, which
    // enableGlow() checks further down.
    applyFontName(model->_fontName, from->isSystemFontGiven());
    setFontSize(model->_fontSize);
    _labelRenderer->setTextColor(from->getTextColor());
    _labelRenderer->enableOutline(model->getOutlineColor(), static_cast<int>(from->getOutlineSize()));
    labelChanged();
    setString(from->getString());
    setTouchScaleChangeEnabled(model->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(from->getHorizontalAlignment());
    setTextVerticalAlignment(from->getVerticalAlignment());
    setTextAreaSize(from->getDimensions());
    // Comes after the text area, because setTextAreaSize() may overwrite _customSize with the
    // label's dimensions; the model's real content size has to be applied last.
    setContentSize(model->getContentSize());
    if (from->getLabelEffectType() == LabelEffect::GLOW)
        enableGlow(model->getEffectColor());
    // The shadow is copied separately from the effect type, so a model with both glow and shadow
    // passes on both. The blur radius loses any fraction in the cast.
    if (from->isShadowEnabled())
        enableShadow(model->getShadowColor(), from->getShadowOffset(), static_cast<int>(from->getShadowBlurRadius()));
}

} // namespace ui
} // namespace e2d
