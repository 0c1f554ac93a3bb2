#include "ui/widgets/Button.h"

#include "2d/core/Director.h"
#include "2d/motion/ScaleTo.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/SliceSizing.h"
#include "ui/widgets/WidgetImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_buttonType("Button", &Button::createInstance);

// Every zoom of the pressed and normal looks takes this long.
constexpr float kZoomActionTime = 0.05f;

} // namespace

Button::Button()
{
    setTouchEnabled(true);
}

Button::~Button()
{
    // A label handed in through setTitleLabel is held until replaced or
    // until the button goes.
    if (_titleRenderer)
        _titleRenderer->release();
}

Button* Button::create()
{
    return initAutoreleased(new (std::nothrow) Button());
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureType texType)
{
    return initAutoreleased(new (std::nothrow) Button(), [&](Button* made) {
        return made->init(normalImage, selectedImage, disableImage, texType);
    });
}

Ref* Button::createInstance()
{
    return Button::create();
}

bool Button::init()
{
    if (!Widget::init())
        return false;
    int colour = 0;
    int opacity = 0;
    if (Director::hasInstance()) {
        Director* director = Director::getInstance();
        colour = director->getGlobalConfig("DEFAULT_OUTLINE_COLOR").asInt();
        opacity = director->getGlobalConfig("DEFAULT_OUTLINE_OPACITY").asInt();
    }
    setTitleOutLine(Color4B(static_cast<std::uint8_t>((colour >> 16) & 0xFF),
                            static_cast<std::uint8_t>((colour >> 8) & 0xFF), static_cast<std::uint8_t>(colour & 0xFF),
                            static_cast<std::uint8_t>(opacity & 0xFF)),
                    1);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureType texType)
{
    if (!Widget::init())
        return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

void Button::createRenderers()
{
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        renderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
        addProtectedChild(renderer, -2, -1);
    }
}

// ---- images -------------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

bool Button::loadLook(Scale9Sprite* renderer, const std::string& name, TextureType texType, const char* what)
{
    // The callers handle an empty name before.
    if (!widgetImageExists(name, texType, "Button", what))
        return false;
    if (texType == TextureType::LOCAL)
        renderer->initWithFile(name);
    else if (texType == TextureType::PLIST)
        renderer->initWithSpriteFrameName(name);
    return true;
}

const Button::Look Button::kNormalLook{&Button::_buttonNormalRenderer, &Button::_normalFileName,
                                       &Button::_normalTexType,        &Button::_normalTextureSize,
                                       &Button::_normalTextureLoaded,  &Button::_normalTextureAdaptDirty,
                                       &Button::_capInsetsNormal,      "loadTextureNormal",
                                       "setCapInsetsNormalRenderer",   &Button::setupNormalTexture};
const Button::Look Button::kPressedLook{&Button::_buttonClickedRenderer, &Button::_clickedFileName,
                                        &Button::_pressedTexType,        &Button::_pressedTextureSize,
                                        &Button::_pressedTextureLoaded,  &Button::_pressedTextureAdaptDirty,
                                        &Button::_capInsetsPressed,      "loadTexturePressed",
                                        "setCapInsetsPressedRenderer",   &Button::setupPressedTexture};
const Button::Look Button::kDisabledLook{&Button::_buttonDisabledRenderer, &Button::_disabledFileName,
                                         &Button::_disabledTexType,        &Button::_disabledTextureSize,
                                         &Button::_disabledTextureLoaded,  &Button::_disabledTextureAdaptDirty,
                                         &Button::_capInsetsDisabled,      "loadTextureDisabled",
                                         "setCapInsetsDisabledRenderer",   &Button::setupDisabledTexture};
const Button::Look* const Button::kLooks[3] = {&kNormalLook, &kPressedLook, &kDisabledLook};

bool Button::takeLookImage(const Look& look, const std::string& name, TextureType texType, bool& textureLoaded)
{
    Scale9Sprite* renderer = this->*look.renderer;
    textureLoaded = true;
    if (name.empty()) {
        renderer->resetRender();
        textureLoaded = false;
    } else if (!loadLook(renderer, name, texType, look.loadSetter)) {
        return false;
    }
    this->*look.fileName = name;
    this->*look.texType = texType;
    return true;
}

void Button::setupLook(const Look& look, bool textureLoaded)
{
    this->*look.textureSize = (this->*look.renderer)->getContentSize();
    refreshDisplayedColor();
    this->*look.textureLoaded = textureLoaded;
    this->*look.adaptDirty = true;
}

void Button::resetLook(const Look& look)
{
    (this->*look.fileName).clear();
    this->*look.texType = TextureType::LOCAL;
    this->*look.textureSize = Size::ZERO;
    this->*look.textureLoaded = false;
    this->*look.adaptDirty = false;
    (this->*look.renderer)->resetRender();
}

void Button::setLookCapInsets(const Look& look, const Rect& capInsets)
{
    if (!isFiniteRect(capInsets)) {
        log("Button::%s refused: insets are not finite", look.capInsetsSetter);
        return;
    }
    this->*look.capInsets = Helper::restrictCapInsetRect(capInsets, this->*look.textureSize);
    if (_scale9Enabled)
        (this->*look.renderer)->setCapInsets(this->*look.capInsets);
}

void Button::loadTextureNormal(const std::string& normal, TextureType texType)
{
    bool loaded = false;
    if (!takeLookImage(kNormalLook, normal, texType, loaded))
        return;
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _buttonNormalRenderer->getContentSize();
    setupNormalTexture(loaded);
}

void Button::setupNormalTexture(bool textureLoaded)
{
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    refreshDisplayedColor();
    // The flag comes first: an ignore-size button asks it which size to take.
    _normalTextureLoaded = textureLoaded;
    if (!_unifySize)
        updateContentSizeWithTextureSize(_normalTextureSize);
    else if (!_scale9Enabled)
        updateContentSizeWithTextureSize(getNormalAndTitleSize());
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureType texType)
{
    bool loaded = false;
    if (takeLookImage(kPressedLook, selected, texType, loaded))
        setupPressedTexture(loaded);
}

void Button::setupPressedTexture(bool textureLoaded)
{
    setupLook(kPressedLook, textureLoaded);
}

void Button::loadTextureDisabled(const std::string& disabled, TextureType texType)
{
    bool loaded = false;
    if (takeLookImage(kDisabledLook, disabled, texType, loaded))
        setupDisabledTexture(loaded);
}

void Button::setupDisabledTexture(bool textureLoaded)
{
    setupLook(kDisabledLook, textureLoaded);
}

void Button::resetNormalRender()
{
    resetLook(kNormalLook);
}

void Button::resetPressedRender()
{
    resetLook(kPressedLook);
}

void Button::resetDisabledRender()
{
    resetLook(kDisabledLook);
}

ResourceData Button::getNormalFile() const
{
    return ResourceData(static_cast<int>(_normalTexType), _normalFileName, "");
}

ResourceData Button::getPressedFile() const
{
    return ResourceData(static_cast<int>(_pressedTexType), _clickedFileName, "");
}

ResourceData Button::getDisabledFile() const
{
    return ResourceData(static_cast<int>(_disabledTexType), _disabledFileName, "");
}

// ---- size -------------------------------------------------------------------------------

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    if (_unifySize) {
        updateContentSize();
        return;
    }
    ignoreSizeUnlessSliced(*this, _scale9Enabled, _prevIgnoreSize, ignore);
}

Size Button::getNormalAndTitleSize() const
{
    const Size title = _titleRenderer ? _titleRenderer->getContentSize() : Size::ZERO;
    const Size image = _buttonNormalRenderer ? _buttonNormalRenderer->getContentSize() : Size::ZERO;
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

Size Button::getVirtualRendererSize() const
{
    if (_unifySize)
        return getNormalAndTitleSize();
    if (_titleRenderer && !_normalTextureLoaded && !_titleRenderer->getString().empty())
        return _titleRenderer->getContentSize();
    return _normalTextureSize;
}

Node* Button::getVirtualRenderer()
{
    if (!_bright)
        return _buttonDisabledRenderer;
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    default:
        return nullptr;
    }
}

void Button::updateContentSize()
{
    if (_unifySize) {
        if (_scale9Enabled)
            ProtectedNode::setContentSize(_customSize);
        else
            ProtectedNode::setContentSize(getNormalAndTitleSize());
        onContentSizeChanged();
        return;
    }
    if (_ignoreSize)
        setContentSize(getVirtualRendererSize());
}

void Button::centreTitle()
{
    if (_titleRenderer)
        _titleRenderer->setPosition(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
}

void Button::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    centreTitle();
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::adaptRenderers()
{
    const Vec2 centre(_contentSize.width * 0.5f, _contentSize.height * 0.5f);
    struct Look {
        bool& dirty;
        Scale9Sprite* renderer;
    };
    const Look looks[] = {
        {_normalTextureAdaptDirty, _buttonNormalRenderer},
        {_pressedTextureAdaptDirty, _buttonClickedRenderer},
        {_disabledTextureAdaptDirty, _buttonDisabledRenderer},
    };
    for (const Look& look : looks) {
        if (!look.dirty)
            continue;
        look.renderer->setPreferredSize(_contentSize);
        look.renderer->setPosition(centre);
        look.dirty = false;
    }
}

// ---- scale-9 and insets ------------------------------------------------------------------

void Button::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    const auto type = enabled ? Scale9Sprite::RenderingType::SLICE : Scale9Sprite::RenderingType::SIMPLE;
    _buttonNormalRenderer->setRenderingType(type);
    _buttonClickedRenderer->setRenderingType(type);
    _buttonDisabledRenderer->setRenderingType(type);
    followSizeWhileSliced(*this, _scale9Enabled, _prevIgnoreSize);
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets)
{
    setLookCapInsets(kNormalLook, capInsets);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets)
{
    setLookCapInsets(kPressedLook, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets)
{
    setLookCapInsets(kDisabledLook, capInsets);
}

void Button::setZoomScale(float scale)
{
    if (!std::isfinite(scale)) {
        log("Button::setZoomScale refused: scale is not finite");
        return;
    }
    _zoomScale = scale;
}

// ---- looks ---------------------------------------------------------------------------------

void Button::stopAndScale(Node* node, float scale)
{
    node->stopAllActions();
    node->setScale(scale);
}

void Button::showNormalState()
{
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    if (_pressedTextureLoaded) {
        if (_pressedActionEnabled) {
            stopAndScale(_buttonNormalRenderer, 1.0f);
            stopAndScale(_buttonClickedRenderer, 1.0f);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                if (_unifySize) {
                    _titleRenderer->runAction(ScaleTo::create(kZoomActionTime, 1.0f, 1.0f));
                } else {
                    _titleRenderer->setScaleX(1.0f);
                    _titleRenderer->setScaleY(1.0f);
                }
            }
        }
    } else {
        stopAndScale(_buttonNormalRenderer, 1.0f);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(1.0f);
            _titleRenderer->setScaleY(1.0f);
        }
    }
    if (_titleRenderer)
        _titleRenderer->setOpacity(255);
}

void Button::showPressedState()
{
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);
    const float zoom = 1.0f + _zoomScale;
    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonClickedRenderer->runAction(ScaleTo::create(kZoomActionTime, zoom, zoom));
            _buttonNormalRenderer->setScale(zoom, zoom);
            if (_titleRenderer) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(ScaleTo::create(kZoomActionTime, zoom, zoom));
            }
        }
    } else {
        _buttonNormalRenderer->setVisible(true);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        _buttonNormalRenderer->stopAllActions();
        _buttonNormalRenderer->setScale(zoom, zoom);
        if (_titleRenderer) {
            _titleRenderer->stopAllActions();
            _titleRenderer->setScaleX(zoom);
            _titleRenderer->setScaleY(zoom);
        }
    }
    if (_titleRenderer)
        _titleRenderer->setOpacity(255);
}

void Button::showDisabledState()
{
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
        if (_titleRenderer)
            _titleRenderer->setOpacity(255);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
        if (_titleRenderer)
            _titleRenderer->setOpacity(50);
    }
    _buttonClickedRenderer->setVisible(false);
    _buttonNormalRenderer->setScale(1.0f);
    _buttonClickedRenderer->setScale(1.0f);
}

// ---- title ---------------------------------------------------------------------------------

void Button::createTitleRendererIfNull()
{
    if (_titleRenderer)
        return;
    _titleRenderer = Label::create();
    _titleRenderer->retain();
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_titleRenderer, -1, -1);
}

void Button::setTitleText(const std::string& text)
{
    if (text == getTitleText())
        return;
    createTitleRendererIfNull();
    _titleRenderer->setString(text);
    setTitleFontSize(static_cast<float>(_fontSize));
    updateContentSize();
    centreTitle();
}

std::string Button::getTitleText() const
{
    return _titleRenderer ? _titleRenderer->getString() : std::string();
}

void Button::setTitleColor(const Color3B& color)
{
    createTitleRendererIfNull();
    _titleRenderer->setTextColor(Color4B(color.r, color.g, color.b, 255));
}

Color3B Button::getTitleColor() const
{
    if (!_titleRenderer)
        return Color3B(255, 255, 255);
    const Color4B& c = _titleRenderer->getTextColor();
    return Color3B(c.r, c.g, c.b);
}

void Button::setTitleFontSize(float size)
{
    if (!std::isfinite(size) || size < 0 || size > 4096.0f) {
        log("Button::setTitleFontSize refused: size %g", static_cast<double>(size));
        return;
    }
    createTitleRendererIfNull();
    _fontSize = static_cast<std::int32_t>(size);
    if (_type == TitleFontKind::SYSTEM) {
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
    } else if (_type == TitleFontKind::TTF) {
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = static_cast<float>(_fontSize);
        _titleRenderer->setTTFConfig(config);
    }
    if (_type != TitleFontKind::BMFONT)
        updateContentSize();
}

void Button::setTitleFontName(const std::string& fontName)
{
    createTitleRendererIfNull();
    if (!fontName.empty() && FileUtils::getInstance()->isFileExist(fontName)) {
        std::string lower = fontName;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find(".fnt") != std::string::npos) {
            _titleRenderer->setBMFontFilePath(fontName, Vec2::ZERO, 0);
            _type = TitleFontKind::BMFONT;
        } else {
            TTFConfig config = _titleRenderer->getTTFConfig();
            config.fontFilePath = fontName;
            config.fontSize = static_cast<float>(_fontSize);
            _titleRenderer->setTTFConfig(config);
            _type = TitleFontKind::TTF;
        }
    } else {
        _titleRenderer->setSystemFontName(fontName);
        if (_type == TitleFontKind::TTF)
            _titleRenderer->requestSystemFontRefresh();
        _titleRenderer->setSystemFontSize(static_cast<float>(_fontSize));
        _type = TitleFontKind::SYSTEM;
    }
    _fontName = fontName;
    updateContentSize();
}

std::string Button::getTitleFontName() const
{
    if (!_titleRenderer)
        return _fontName;
    switch (_type) {
    case TitleFontKind::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case TitleFontKind::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    default:
        return _titleRenderer->getSystemFontName();
    }
}

void Button::setTitleAlignment(TextHAlignment hAlignment)
{
    createTitleRendererIfNull();
    _titleRenderer->setAlignment(hAlignment, _titleRenderer->getVerticalAlignment());
}

void Button::setTitleAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    createTitleRendererIfNull();
    _titleRenderer->setAlignment(hAlignment, vAlignment);
}

void Button::setTitleOutLine(const Color4B& color, int size)
{
    createTitleRendererIfNull();
    _titleRenderer->enableOutline(color, size);
}

Color4B Button::getOutlineColor() const
{
    return _titleRenderer ? _titleRenderer->getEffectColor() : Color4B(0, 0, 0, 0);
}

int Button::getOutlineSize() const
{
    return _titleRenderer ? static_cast<int>(_titleRenderer->getOutlineSize()) : 0;
}

void Button::setTitleLabel(Label* label)
{
    if (!label) {
        log("Button::setTitleLabel refused: no label");
        return;
    }
    if (label == _titleRenderer)
        return;
    if (_titleRenderer)
        _titleRenderer->release();
    _titleRenderer = label;
    _titleRenderer->retain();
    addProtectedChild(_titleRenderer, -1, -1);
    centreTitle();
}

// ---- cloning ---------------------------------------------------------------------------------

Widget* Button::createCloneInstance()
{
    return Button::create();
}

void Button::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<Button*>(source);
    if (!model)
        return;
    copySlicing(*this, _prevIgnoreSize, model->_prevIgnoreSize, model->_scale9Enabled);

    for (const Look* look : kLooks) {
        (model->*look->renderer)->copyTo(this->*look->renderer);
        this->*look->fileName = model->*look->fileName;
        this->*look->textureSize = model->*look->textureSize;
        this->*look->texType = model->*look->texType;
        this->*look->textureLoaded = model->*look->textureLoaded;
        (this->*look->setup)(!(this->*look->fileName).empty());
    }
    for (const Look* look : kLooks)
        setLookCapInsets(*look, model->*look->capInsets);
    if (model->_titleRenderer) {
        setTitleText(model->getTitleText());
        setTitleFontName(model->getTitleFontName());
        setTitleFontSize(model->getTitleFontSize());
        setTitleColor(model->getTitleColor());
    }
    setPressedActionEnabled(model->_pressedActionEnabled);
    setZoomScale(model->_zoomScale);
    if (model->_titleRenderer)
        setTitleOutLine(model->getOutlineColor(), model->getOutlineSize());
    setContentSize(model->getContentSize());
}

} // namespace ui
} // namespace e2d
