#include "ui/widgets/AbstractCheckButton.h"

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "ui/widgets/WidgetImage.h"

#include <cmath>

namespace e2d {
namespace ui {

AbstractCheckButton::AbstractCheckButton()
{
    setTouchEnabled(true);
}

AbstractCheckButton::~AbstractCheckButton() = default;

bool AbstractCheckButton::init()
{
    if (!Widget::init())
        return false;
    setSelected(false);
    return true;
}

bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureType texType)
{
    if (!Widget::init())
        return false;
    setSelected(false);
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

void AbstractCheckButton::createRenderers()
{
    createBoxRenderers(-1);
}

void AbstractCheckButton::createBoxRenderers(int localZOrder)
{
    // Equal z: the order of adding is the order of drawing.
    _backGroundBoxRenderer = Sprite::create();
    _backGroundSelectedBoxRenderer = Sprite::create();
    _frontCrossRenderer = Sprite::create();
    _backGroundBoxDisabledRenderer = Sprite::create();
    _frontCrossDisabledRenderer = Sprite::create();
    for (Sprite* renderer : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                             _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer})
        addProtectedChild(renderer, localZOrder, -1);
}

Node* AbstractCheckButton::getVirtualRenderer()
{
    return _backGroundBoxRenderer;
}

Size AbstractCheckButton::getVirtualRendererSize() const
{
    return _backGroundBoxRenderer ? _backGroundBoxRenderer->getContentSize() : Size::ZERO;
}

void AbstractCheckButton::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    for (const Look& look : kLooks)
        this->*look.adaptDirty = true;
}

// ---- images -------------------------------------------------------------------------

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureType texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

bool AbstractCheckButton::loadInto(Sprite* renderer, const std::string& name, TextureType texType, const char* what)
{
    if (!widgetImageExists(name, texType, getDescription().c_str(), what))
        return false;
    loadWidgetImage(renderer, name, texType);
    // Any other type loads nothing but still records the name.
    return true;
}

const AbstractCheckButton::Look AbstractCheckButton::kLooks[5] = {
    {&AbstractCheckButton::_backGroundBoxRenderer, &AbstractCheckButton::_backGroundFileName,
     &AbstractCheckButton::_backGroundTexType, nullptr, &AbstractCheckButton::_backGroundBoxRendererAdaptDirty,
     "loadTextureBackGround"},
    {&AbstractCheckButton::_backGroundSelectedBoxRenderer, &AbstractCheckButton::_backGroundSelectedFileName,
     &AbstractCheckButton::_backGroundSelectedTexType, &AbstractCheckButton::_isBackgroundSelectedTextureLoaded,
     &AbstractCheckButton::_backGroundSelectedBoxRendererAdaptDirty, "loadTextureBackGroundSelected"},
    {&AbstractCheckButton::_frontCrossRenderer, &AbstractCheckButton::_frontCrossFileName,
     &AbstractCheckButton::_frontCrossTexType, nullptr, &AbstractCheckButton::_frontCrossRendererAdaptDirty,
     "loadTextureFrontCross"},
    {&AbstractCheckButton::_backGroundBoxDisabledRenderer, &AbstractCheckButton::_backGroundDisabledFileName,
     &AbstractCheckButton::_backGroundDisabledTexType, &AbstractCheckButton::_isBackgroundDisabledTextureLoaded,
     &AbstractCheckButton::_backGroundBoxDisabledRendererAdaptDirty, "loadTextureBackGroundDisabled"},
    {&AbstractCheckButton::_frontCrossDisabledRenderer, &AbstractCheckButton::_frontCrossDisabledFileName,
     &AbstractCheckButton::_frontCrossDisabledTexType, &AbstractCheckButton::_isFrontCrossDisabledTextureLoaded,
     &AbstractCheckButton::_frontCrossDisabledRendererAdaptDirty, "loadTextureFrontCrossDisabled"},
};

bool AbstractCheckButton::takeLookImage(const Look& look, const std::string& name, TextureType texType)
{
    if (!loadInto(this->*look.renderer, name, texType, look.loadSetter))
        return false;
    this->*look.fileName = name;
    this->*look.texType = texType;
    if (look.textureLoaded)
        this->*look.textureLoaded = !name.empty();
    refreshDisplayedColor();
    return true;
}

void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureType texType)
{
    if (!takeLookImage(kLooks[kBoxLook], backGround, texType))
        return;
    updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureType texType)
{
    if (takeLookImage(kLooks[kSelectedBoxLook], backGroundSelected, texType))
        _backGroundSelectedBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& cross, TextureType texType)
{
    if (takeLookImage(kLooks[kCrossLook], cross, texType))
        _frontCrossRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureType texType)
{
    if (takeLookImage(kLooks[kDisabledBoxLook], backGroundDisabled, texType))
        _backGroundBoxDisabledRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureType texType)
{
    if (takeLookImage(kLooks[kDisabledCrossLook], frontCrossDisabled, texType))
        _frontCrossDisabledRendererAdaptDirty = true;
}

ResourceData AbstractCheckButton::getBackNormalFile() const
{
    return ResourceData(static_cast<int>(_backGroundTexType), _backGroundFileName, "");
}

ResourceData AbstractCheckButton::getBackPressedFile() const
{
    return ResourceData(static_cast<int>(_backGroundSelectedTexType), _backGroundSelectedFileName, "");
}

ResourceData AbstractCheckButton::getBackDisabledFile() const
{
    return ResourceData(static_cast<int>(_backGroundDisabledTexType), _backGroundDisabledFileName, "");
}

ResourceData AbstractCheckButton::getCrossNormalFile() const
{
    return ResourceData(static_cast<int>(_frontCrossTexType), _frontCrossFileName, "");
}

ResourceData AbstractCheckButton::getCrossDisabledFile() const
{
    return ResourceData(static_cast<int>(_frontCrossDisabledTexType), _frontCrossDisabledFileName, "");
}

// ---- selection ------------------------------------------------------------------------

void AbstractCheckButton::setSelected(bool selected)
{
    if (selected == _isSelected)
        return;
    _isSelected = selected;
    _frontCrossRenderer->setVisible(_isSelected);
}

void AbstractCheckButton::setZoomScale(float scale)
{
    if (!std::isfinite(scale)) {
        log("%s::setZoomScale refused: scale is not finite", getDescription().c_str());
        return;
    }
    _zoomScale = scale;
}

// ---- looks ------------------------------------------------------------------------------

void AbstractCheckButton::setBoxAndCrossScale(float scaleX, float scaleY)
{
    _backGroundBoxRenderer->setScale(scaleX, scaleY);
    _frontCrossRenderer->setScale(scaleX, scaleY);
}

void AbstractCheckButton::setNormalProgramStates()
{
    _backGroundBoxRenderer->setGLProgramState(normalProgramStateFor(_backGroundBoxRenderer->getTexture()));
    _frontCrossRenderer->setGLProgramState(normalProgramStateFor(_frontCrossRenderer->getTexture()));
}

void AbstractCheckButton::showNormalState()
{
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    setNormalProgramStates();
    setBoxAndCrossScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
        _frontCrossRendererAdaptDirty = true;
    }
}

void AbstractCheckButton::showPressedState()
{
    setNormalProgramStates();
    if (_isBackgroundSelectedTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundSelectedBoxRenderer->setVisible(true);
        _backGroundBoxDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
    } else {
        setBoxAndCrossScale(_backgroundTextureScaleX + _zoomScale, _backgroundTextureScaleY + _zoomScale);
    }
}

void AbstractCheckButton::showDisabledState()
{
    if (_isBackgroundDisabledTextureLoaded && _isFrontCrossDisabledTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    } else {
        _backGroundBoxRenderer->setGLProgramState(grayProgramStateFor(_backGroundBoxRenderer->getTexture()));
        _frontCrossRenderer->setGLProgramState(grayProgramStateFor(_frontCrossRenderer->getTexture()));
    }
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    setBoxAndCrossScale(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
        _frontCrossDisabledRendererAdaptDirty = true;
    }
}

// ---- size adaptation ----------------------------------------------------------------------

void AbstractCheckButton::adaptRenderers()
{
    if (_backGroundBoxRendererAdaptDirty) {
        backGroundTextureScaleChangedWithSize();
        _backGroundBoxRendererAdaptDirty = false;
    }
    struct Pending {
        bool& dirty;
        Sprite* renderer;
    };
    const Pending others[] = {
        {_backGroundSelectedBoxRendererAdaptDirty, _backGroundSelectedBoxRenderer},
        {_frontCrossRendererAdaptDirty, _frontCrossRenderer},
        {_backGroundBoxDisabledRendererAdaptDirty, _backGroundBoxDisabledRenderer},
        {_frontCrossDisabledRendererAdaptDirty, _frontCrossDisabledRenderer},
    };
    for (const Pending& pending : others) {
        if (!pending.dirty)
            continue;
        scaleToContent(pending.renderer);
        pending.dirty = false;
    }
}

void AbstractCheckButton::backGroundTextureScaleChangedWithSize()
{
    if (_ignoreSize) {
        _backGroundBoxRenderer->setScale(1.0f);
        _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
    } else {
        const Size textureSize = _backGroundBoxRenderer->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            // Nothing to stretch: keep it unscaled where it is.
            _backGroundBoxRenderer->setScale(1.0f);
            _backgroundTextureScaleX = _backgroundTextureScaleY = 1.0f;
            return;
        }
        _backgroundTextureScaleX = _contentSize.width / textureSize.width;
        _backgroundTextureScaleY = _contentSize.height / textureSize.height;
        _backGroundBoxRenderer->setScaleX(_backgroundTextureScaleX);
        _backGroundBoxRenderer->setScaleY(_backgroundTextureScaleY);
    }
    _backGroundBoxRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// The other images follow the size but never change the stored background
// scales, which the looks apply to the box and the cross.
void AbstractCheckButton::scaleToContent(Sprite* renderer)
{
    fitRendererToContentSize(renderer);
}

// ---- cloning ----------------------------------------------------------------------------------

void AbstractCheckButton::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<AbstractCheckButton*>(source);
    if (!model)
        return;
    _backGroundBoxRenderer->setSpriteFrame(model->_backGroundBoxRenderer->getSpriteFrame());
    refreshDisplayedColor();
    updateContentSizeWithTextureSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;

    struct Copied {
        Sprite* mine;
        Sprite* models;
        bool& dirty;
    };
    const Copied others[] = {
        {_backGroundSelectedBoxRenderer, model->_backGroundSelectedBoxRenderer,
         _backGroundSelectedBoxRendererAdaptDirty},
        {_frontCrossRenderer, model->_frontCrossRenderer, _frontCrossRendererAdaptDirty},
        {_backGroundBoxDisabledRenderer, model->_backGroundBoxDisabledRenderer,
         _backGroundBoxDisabledRendererAdaptDirty},
        {_frontCrossDisabledRenderer, model->_frontCrossDisabledRenderer, _frontCrossDisabledRendererAdaptDirty},
    };
    for (const Copied& copied : others) {
        copied.mine->setSpriteFrame(copied.models->getSpriteFrame());
        refreshDisplayedColor();
        copied.dirty = true;
    }
    setSelected(model->_isSelected);
    _zoomScale = model->_zoomScale;
    _backgroundTextureScaleX = model->_backgroundTextureScaleX;
    _backgroundTextureScaleY = model->_backgroundTextureScaleY;
    _isBackgroundSelectedTextureLoaded = model->_isBackgroundSelectedTextureLoaded;
    _isBackgroundDisabledTextureLoaded = model->_isBackgroundDisabledTextureLoaded;
    _isFrontCrossDisabledTextureLoaded = model->_isFrontCrossDisabledTextureLoaded;
}

} // namespace ui
} // namespace e2d
