/*
 * Keeps a frame's rectangle, offset and untrimmed size both in pixels and in points, converting
 * with the director's content scale factor. The overloads that take points scale them to pixels
 * and forward, so the pixel overload of initWithTexture is where a frame's state is filled in. A
 * file-name frame passes through it with a null texture and then stores the name, which getTexture
 * resolves through the texture cache. A texture held directly is retained and is released again in
 * the destructor. An anchor point or centre rectangle that was not given is marked by NaN.
 */
#include "2d/sprites/SpriteFrame.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <limits>
#include <new>

namespace e2d {

namespace {
Rect spriteFrameScaledRect(const Rect& r, float f)
{
    return Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);
}
} // namespace

// Without a director the factor is 1, so points and pixels are equal and a frame can still be
// built.
float SpriteFrame::contentScale()
{
    return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame && frame->initWithTextureFilename(filename, rect)) {
        frame->autorelease();
        return frame;
    }
    // Reached after a failed allocation or a missing file. The frame was not yet autoreleased, so
    // deleting it here cannot clash with the pool, and deleting null does nothing.
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (frame &&
        frame->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame)
        return nullptr;
    frame->initWithTexture(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    auto* frame = new (std::nothrow) SpriteFrame();
    if (!frame)
        return nullptr;
    frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame()
{
    if (_texture)
        _texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect)
{
    // At a factor of 2, a rectangle of (10, 5, 20, 30) points becomes (20, 10, 40, 60) pixels, and
    // 40 x 60 also serves as the untrimmed size.
    const Rect px = spriteFrameScaledRect(rect, contentScale());
    return initWithTexture(texture, px, false, Vec2::ZERO, px.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    // The new texture is retained before the old one is released, so passing the texture already
    // held cannot destroy it in between.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    const float f = contentScale();
    _rectInPixels = rectInPixels;
    _rect = spriteFrameScaledRect(rectInPixels, 1.0f / f);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
    _originalSizeInPixels = originalSizeInPixels;
    _originalSize = Size(originalSizeInPixels.width / f, originalSizeInPixels.height / f);
    _rotated = rotated;
    // NaN means "not set", because 0 is a valid anchor or origin. Initialising a frame again
    // therefore discards both values.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    _anchorPoint = Vec2(nan, nan);
    _centerRect = Rect(nan, nan, nan, nan);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rect)
{
    const Rect px = spriteFrameScaledRect(rect, contentScale());
    return initWithTextureFilename(filename, px, false, Vec2::ZERO, px.size);
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels)
{
    if (!FileUtils::getInstance()->isFileExist(filename))
        return false;
    // The null texture drops one held before, so getTexture falls through to the file name. The
    // image itself is not loaded here.
    initWithTexture(nullptr, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    _textureFilename = filename;
    return true;
}

void SpriteFrame::setRect(const Rect& rect)
{
    // Both units are written together; a later change of the factor does not update them.
    _rect = rect;
    _rectInPixels = spriteFrameScaledRect(rect, contentScale());
}

void SpriteFrame::setRectInPixels(const Rect& rectInPixels)
{
    _rectInPixels = rectInPixels;
    _rect = spriteFrameScaledRect(rectInPixels, 1.0f / contentScale());
}

void SpriteFrame::setCenterRectInPixels(const Rect& centerRect)
{
    _centerRect = spriteFrameScaledRect(centerRect, 1.0f / contentScale());
}

bool SpriteFrame::hasCenterRect() const
{
    // Testing one component is enough, since the setter writes all four.
    return !std::isnan(_centerRect.origin.x);
}

void SpriteFrame::setOffset(const Vec2& offset)
{
    _offset = offset;
    const float f = contentScale();
    _offsetInPixels = Vec2(offset.x * f, offset.y * f);
}

void SpriteFrame::setOffsetInPixels(const Vec2& offsetInPixels)
{
    _offsetInPixels = offsetInPixels;
    const float f = contentScale();
    _offset = Vec2(offsetInPixels.x / f, offsetInPixels.y / f);
}

bool SpriteFrame::hasAnchorPoint() const
{
    return !std::isnan(_anchorPoint.x);
}

Texture2D* SpriteFrame::getTexture()
{
    if (_texture)
        return _texture;
    if (!_textureFilename.empty() && Director::hasInstance()) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        return cache ? cache->addImage(_textureFilename) : nullptr;
    }
    return nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture)
{
    assignRetained(_texture, texture);
}

SpriteFrame* SpriteFrame::clone() const
{
    auto* copy = new (std::nothrow) SpriteFrame();
    if (!copy)
        return nullptr;
    // Passes the held texture rather than calling getTexture, so cloning a file-name frame loads
    // nothing. The copy's point values are worked out anew from the pixels at the current factor.
    copy->initWithTexture(_texture, _rectInPixels, _rotated, _offsetInPixels, _originalSizeInPixels);
    copy->_textureFilename = _textureFilename;
    copy->setPolygonInfo(_polygonInfo);
    copy->autorelease();
    return copy;
}

} // namespace e2d
