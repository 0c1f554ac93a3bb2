#pragma once
// One image of a sprite sheet: a rectangle of a texture (possibly stored a
// quarter turn rotated), the offset and untrimmed size that undo the packer's
// trimming, and optionally an anchor point, a centre rectangle for nine-slice
// drawing and a triangle mesh. A frame holds its texture, or only the file
// name, in which case every getTexture asks the director's texture cache.
// Point values are the pixel values divided by the director's content scale
// factor at the moment of the call. Main thread only.

#include "2d/sprites/PolygonInfo.h"
#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <string>

namespace e2d {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Null when the file does not exist.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rect);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels);

    const Rect& getRectInPixels() const { return _rectInPixels; }
    void setRectInPixels(const Rect& rectInPixels);
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    const Rect& getCenterRect() const { return _centerRect; }
    // The frame keeps the rectangle in points.
    void setCenterRectInPixels(const Rect& centerRect);
    bool hasCenterRect() const;
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    void setOffsetInPixels(const Vec2& offsetInPixels);
    const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& sizeInPixels) { _originalSizeInPixels = sizeInPixels; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& sizeInPoints) { _originalSize = sizeInPoints; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    // The held texture, else the cache's texture for the file name (not
    // stored), else null.
    Texture2D* getTexture();
    void setTexture(Texture2D* texture);
    // Empty for a frame made on a texture.
    const std::string& getTextureFilename() const { return _textureFilename; }

    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

    // A new autoreleased frame on the same texture (or none) with the same
    // rectangle, rotation, offset, untrimmed size and mesh. The file name of
    // a file-name frame is carried over too, so its clone still finds the
    // image.
    SpriteFrame* clone() const override;

protected:
    SpriteFrame() = default;

private:
    static float contentScale();

    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _originalSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Rect _centerRect;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
    Texture2D* _texture = nullptr;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

} // namespace e2d
