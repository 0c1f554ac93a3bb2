/*
 * Shows progress by pinning one end of the renderer to an end of the widget and shortening it.
 * setupTexture records the whole image's size and rectangle, and later cuts are worked out from
 * these, not from what is on screen. barRendererScaleChangedWithSize sets _totalLength, the length
 * at 100 percent, and updateProgressBar applies the percent. Size changes only raise
 * _barRendererAdaptDirty; adaptRenderers then does the fitting.
 */
#include "ui/widgets/LoadingBar.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/SliceSizing.h"
#include "ui/widgets/WidgetImage.h"

#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_loadingBarType("LoadingBar", &LoadingBar::createInstance);
} // namespace

LoadingBar* LoadingBar::create()
{
    return initAutoreleased(new (std::nothrow) LoadingBar());
}

LoadingBar* LoadingBar::create(const std::string& textureName, float percentage)
{
    return create(textureName, TextureType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureType texType, float percentage)
{
    LoadingBar* bar = create();
    if (!bar)
        return nullptr;
    bar->loadTexture(textureName, texType);
    bar->setPercent(percentage);
    return bar;
}

Ref* LoadingBar::createInstance()
{
    return LoadingBar::create();
}

void LoadingBar::createRenderers()
{
    _barRenderer = Scale9Sprite::create();
    // Scale-9 off and the left middle anchor match the defaults of _scale9Enabled and _direction,
    // whose setters return early on an unchanged value.
    _barRenderer->setScale9Enabled(false);
    addProtectedChild(_barRenderer, -1, -1);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

Node* LoadingBar::getVirtualRenderer()
{
    return _barRenderer;
}

void LoadingBar::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, _prevIgnoreSize, ignore);
}

// ---- image --------------------------------------------------------------------------

void LoadingBar::loadTexture(const std::string& texture, TextureType texType)
{
    if (texture.empty())
        return;
    if (!widgetImageExists(texture, texType, "LoadingBar", "loadTexture"))
        return;
    // Nothing has changed up to here, so a missing image leaves the old picture, name and type in
    // place.
    _textureFile = texture;
    _renderBarTexType = texType;
    loadWidgetImage(_barRenderer, texture, texType);
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _barRenderer->getContentSize();
    setupTexture();
}

void LoadingBar::setupTexture()
{
    // Measured before updateProgressBar cuts the rectangle: at 25 percent, a 200 wide image would
    // later pass for a 50 wide one.
    _barRendererTextureSize = _barRenderer->getContentSize();
    _originalRect = _barRenderer->getTextureRect();
    _barRenderer->setAnchorPoint(_direction == Direction::LEFT ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f));
    handleSpriteFlipX();
    _barRenderer->setCapInsets(_capInsets);
    refreshDisplayedColor();
    // Comes before updateProgressBar, which needs _totalLength when scale-9 is on. The content
    // size may change right after it, so the flag at the end asks for another fit.
    barRendererScaleChangedWithSize();
    updateContentSizeWithTextureSize(_barRendererTextureSize);
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

void LoadingBar::handleSpriteFlipX()
{
    // The cut keeps the left end of the image; flipped, that end lies at the right edge of a RIGHT
    // bar. With scale-9 on, the flip is left alone.
    if (!_scale9Enabled)
        _barRenderer->setFlippedX(_direction != Direction::LEFT);
}

ResourceData LoadingBar::getRenderFile() const
{
    return ResourceData(static_cast<int>(_renderBarTexType), _textureFile, "");
}

// ---- percent, direction, scale-9 ----------------------------------------------------

void LoadingBar::setPercent(float percent)
{
    // Every comparison with NaN is false, so it would pass both clamps below and be stored.
    if (std::isnan(percent)) {
        log("LoadingBar::setPercent refused: not a number");
        return;
    }
    if (percent > 100.0f)
        percent = 100.0f;
    if (percent <= 0.0f)
        percent = 0.0f;
    if (_percent == percent)
        return;
    _percent = percent;
    // The percent is kept although there is no length yet; setupTexture applies it once an image
    // is loaded.
    if (_totalLength <= 0.0f)
        return;
    updateProgressBar();
}

void LoadingBar::updateProgressBar()
{
    if (_scale9Enabled) {
        setScale9Scale();
        return;
    }
    Rect rect = _barRenderer->getTextureRect();
    // The width comes from the whole image, not from the current cut, so calls do not add up: for
    // a 200 wide image, 25 percent gives 50 and a later 50 percent gives 100.
    rect.size.width = _barRendererTextureSize.width * (_percent / 100.0f);
    _barRenderer->setTextureRect(rect, _barRenderer->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Scale()
{
    const float width = _percent / 100.0f * _totalLength;
    _barRenderer->setPreferredSize(Size(width, _contentSize.height));
}

void LoadingBar::setDirection(Direction direction)
{
    // An integer cast to the enum can hold other values, which tests for LEFT elsewhere would take
    // for RIGHT.
    if (direction != Direction::LEFT && direction != Direction::RIGHT) {
        log("LoadingBar::setDirection refused: direction %d", static_cast<int>(direction));
        return;
    }
    if (_direction == direction)
        return;
    _direction = direction;
    if (_direction == Direction::RIGHT) {
        _barRenderer->setAnchorPoint(Vec2(1.0f, 0.5f));
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
    } else {
        _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    }
    handleSpriteFlipX();
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled)
        return;
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(_scale9Enabled);
    followSizeWhileSliced(*this, _scale9Enabled, _prevIgnoreSize);
    // Needs the new flag, as setCapInsets returns early while scale-9 is off. When turned on, it
    // also gives the renderer back the whole image, which a plain bar at 50 percent had cut to
    // half, before updateProgressBar stretches it.
    setCapInsets(_capInsets);
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets)
{
    if (!std::isfinite(capInsets.origin.x) || !std::isfinite(capInsets.origin.y) ||
        !std::isfinite(capInsets.size.width) || !std::isfinite(capInsets.size.height)) {
        log("LoadingBar::setCapInsets refused: insets are not finite");
        return;
    }
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
    if (!_scale9Enabled)
        return;
    _barRenderer->setTextureRect(_originalRect, _barRenderer->isTextureRectRotated(), _barRendererTextureSize);
    _barRenderer->setCapInsets(_capInsets);
}

// ---- size adaptation ----------------------------------------------------------------

void LoadingBar::adaptRenderers()
{
    if (!_barRendererAdaptDirty)
        return;
    barRendererScaleChangedWithSize();
    _barRendererAdaptDirty = false;
}

// Sets the length that counts as 100 percent, then the renderer's scale and position. The scale is
// taken from the whole image and so does not depend on the percent: a 200 wide image in a 400 wide
// bar gets 2, and its 50 wide cut at 25 percent covers 100.
void LoadingBar::barRendererScaleChangedWithSize()
{
    if (_unifySize) {
        _totalLength = _contentSize.width;
        setPercent(_percent);
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            setScale9Scale();
            // The preferred size has done the stretching; a scale left from a plain bar would
            // multiply it.
            _barRenderer->setScale(1.0f);
        } else {
            const Size textureSize = _barRendererTextureSize;
            if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            _barRenderer->setScaleX(_contentSize.width / textureSize.width);
            _barRenderer->setScaleY(_contentSize.height / textureSize.height);
        }
    }
    if (_direction == Direction::LEFT)
        _barRenderer->setPosition(0.0f, _contentSize.height / 2.0f);
    else
        _barRenderer->setPosition(_totalLength, _contentSize.height / 2.0f);
}

// ---- cloning --------------------------------------------------------------------------

Widget* LoadingBar::createCloneInstance()
{
    return LoadingBar::create();
}

void LoadingBar::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<LoadingBar*>(source);
    if (!model)
        return;
    copySlicing(*this, _prevIgnoreSize, model->_prevIgnoreSize, model->_scale9Enabled);
    model->_barRenderer->copyTo(_barRenderer);
    // The model's renderer shows only its percent of the image: start the
    // copy from the whole image.
    _barRenderer->setTextureRect(model->_originalRect, _barRenderer->isTextureRectRotated(),
                                 model->_barRendererTextureSize);
    setupTexture();
    // Follows setupTexture, which records the image size that the insets are limited to.
    setCapInsets(model->_capInsets);
    setPercent(model->_percent);
    setDirection(model->_direction);
    _textureFile = model->_textureFile;
    _totalLength = model->_totalLength;
    _barRendererTextureSize = model->_barRendererTextureSize;
}

} // namespace ui
} // namespace e2d
