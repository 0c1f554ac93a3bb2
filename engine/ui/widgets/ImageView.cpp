/*
 * Shows one image through a single Scale9Sprite child, drawn whole or sliced. Both ways of loading
 * end in setupTexture, which records the image size, offers it to the widget's sizing and marks
 * the sprite dirty. adaptRenderers later fits the sprite to the content size, so size changes only
 * set a flag. createRenderers must have made the sprite before an image is loaded or a shader or
 * blend function is set.
 */
#include "ui/widgets/ImageView.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "ui/core/Helper.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/SliceSizing.h"

#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_imageViewType("ImageView", &ImageView::createInstance);
} // namespace

ImageView* ImageView::create()
{
    return initAutoreleased(new (std::nothrow) ImageView());
}

ImageView* ImageView::create(const std::string& imageFileName, TextureType texType)
{
    return initAutoreleased(new (std::nothrow) ImageView(),
                            [&](ImageView* made) { return made->init(imageFileName, texType); });
}

Ref* ImageView::createInstance()
{
    return ImageView::create();
}

bool ImageView::init()
{
    if (!Widget::init())
        return false;
    _imageTexType = TextureType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureType texType)
{
    if (!Widget::init())
        return false;
    // A refused or empty name does not fail init: the view is still created, just without that
    // image.
    loadTexture(imageFileName, texType);
    return true;
}

void ImageView::createRenderers()
{
    // SIMPLE is also the mode that setScale9Enabled(false) selects.
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_imageRenderer, -1, -1);
}

void ImageView::setGLProgram(GLProgram* glProgram)
{
    Node::setGLProgram(glProgram);
    // The sprite is a node of its own, so it is given the program as well as the widget.
    _imageRenderer->setGLProgram(glProgram);
}

void ImageView::setGLProgramState(GLProgramState* glProgramState)
{
    Node::setGLProgramState(glProgramState);
    _imageRenderer->setGLProgramState(glProgramState);
}

Node* ImageView::getVirtualRenderer()
{
    return _imageRenderer;
}

void ImageView::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    ignoreSizeUnlessSliced(*this, _scale9Enabled, _prevIgnoreSize, ignore);
}

void ImageView::setBlendFunc(const BlendFunc& blendFunc)
{
    _imageRenderer->setBlendFunc(blendFunc);
}

const BlendFunc& ImageView::getBlendFunc() const
{
    return _imageRenderer->getBlendFunc();
}

// ---- image --------------------------------------------------------------------------

void ImageView::loadTexture(const std::string& fileName, TextureType)
{
    if (fileName.empty())
        return;
    // The lookup decides the kind of image, not the caller's argument. A name found in only one
    // place sets the kind; one found in both keeps the kind already stored, so after a PLIST load
    // it is taken as a sprite frame again.
    const bool isFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName) != nullptr;
    const bool isFile = FileUtils::getInstance()->isFileExist(fileName);
    if (!isFrame && !isFile) {
        log("ImageView::loadTexture refused: no image or sprite frame \"%s\"", fileName.c_str());
        return;
    }
    if (isFrame && !isFile)
        _imageTexType = TextureType::PLIST;
    else if (isFile && !isFrame)
        _imageTexType = TextureType::LOCAL;
    _textureFile = fileName;
    if (_imageTexType == TextureType::LOCAL)
        _imageRenderer->initWithFile(fileName);
    else
        _imageRenderer->initWithSpriteFrameName(fileName);
    // A widget that keeps its own size but has none yet takes the image's: a 64 by 32 image gives
    // a custom size of 64 by 32. A custom size already set is left alone.
    if (!_ignoreSize && _customSize.equals(Size::ZERO))
        _customSize = _imageRenderer->getContentSize();
    setupTexture();
}

void ImageView::loadTexture(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) {
        log("ImageView::loadTexture refused: no sprite frame");
        return;
    }
    _imageRenderer->initWithSpriteFrame(spriteFrame);
    setupTexture();
}

void ImageView::setupTexture()
{
    // Must follow each change of image, because setCapInsets restricts the insets to this recorded
    // size.
    _imageTextureSize = _imageRenderer->getContentSize();
    refreshDisplayedColor();
    updateContentSizeWithTextureSize(_imageTextureSize);
    _imageRendererAdaptDirty = true;
}

void ImageView::setTextureRect(const Rect& rect)
{
    if (_scale9Enabled)
        return;
    _imageRenderer->setTextureRect(rect);
}

ResourceData ImageView::getRenderFile() const
{
    // Describes the last image accepted by name; loading a SpriteFrame directly leaves both values
    // as they were.
    return ResourceData(static_cast<int>(_imageTexType), _textureFile, "");
}

// ---- scale-9 ----------------------------------------------------------------------

void ImageView::setScale9Enabled(bool enabled)
{
    if (_scale9Enabled == enabled)
        return;
    // Set before the calls below, which read the new value.
    _scale9Enabled = enabled;
    _imageRenderer->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                             : Scale9Sprite::RenderingType::SIMPLE);
    followSizeWhileSliced(*this, _scale9Enabled, _prevIgnoreSize);
    // Insets given while slicing was off were only stored, so they are applied again here to reach
    // the sprite once slicing is on.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::setCapInsets(const Rect& capInsets)
{
    if (!std::isfinite(capInsets.origin.x) || !std::isfinite(capInsets.origin.y) ||
        !std::isfinite(capInsets.size.width) || !std::isfinite(capInsets.size.height)) {
        log("ImageView::setCapInsets refused: insets are not finite");
        return;
    }
    // Kept even when not sliced, so they survive until slicing is turned on. The limit is the size
    // of the image loaded at the time of the call.
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled)
        _imageRenderer->setCapInsets(_capInsets);
}

// ---- size adaptation and cloning ------------------------------------------------------

void ImageView::adaptRenderers()
{
    if (!_imageRendererAdaptDirty)
        return;
    _imageRenderer->setPreferredSize(_contentSize);
    // The middle of the content area: a 200 by 80 widget puts the sprite at (100, 40).
    _imageRenderer->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    _imageRendererAdaptDirty = false;
}

Widget* ImageView::createCloneInstance()
{
    return ImageView::create();
}

void ImageView::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<ImageView*>(source);
    if (!model)
        return;
    copySlicing(*this, _prevIgnoreSize, model->_prevIgnoreSize, model->_scale9Enabled);
    // Taking the frame from the model's sprite needs no lookup by name, so it works the same
    // however the model's image was loaded. A model without a frame leaves this view's image
    // unchanged.
    if (SpriteFrame* frame = model->_imageRenderer->getSpriteFrame()) {
        _imageRenderer->initWithSpriteFrame(frame);
        setupTexture();
    }
    // Comes last, since the insets are restricted to the size that setupTexture has just recorded.
    setCapInsets(model->_capInsets);
}

} // namespace ui
} // namespace e2d
