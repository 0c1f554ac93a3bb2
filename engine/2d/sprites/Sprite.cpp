/*
 * Keeps a sprite's texture, texture rectangle and draw mode in step with the vertices handed to
 * the renderer. Rectangle, frame, size and quad flip changes lead to one rebuild step, which
 * refills the sprite's quad and points the polygon info at it; in polygon mode the mesh is a copy
 * that flips and colours edit in place. A batched sprite marks itself dirty instead of computing
 * corners here. Drawing culls against the visiting camera and queues a command built from the
 * polygon info. Flips, offset and texture must be in place before the rectangle is set, because
 * the rebuild reads them.
 */
#include "2d/sprites/Sprite.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/NodeVisitSteps.h"
#include "2d/core/PassCulling.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/images/Image.h"

#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

namespace e2d {

namespace {

void logMissingFrame(const std::string& name)
{
    if (name.empty())
        log("Sprite: an empty sprite frame name refused");
    else
        log("Sprite: sprite frame \"%s\" refused: the sprite frame cache has no frame of that name", name.c_str());
}

} // namespace

// A sprite enters the autorelease pool after its init succeeds; on failure it is deleted here at
// once, so the caller gets null and has nothing to release. The nothrow new turns a failed
// allocation into the same null, and deleting null does nothing.
template <typename Init> Sprite* Sprite::createAndInit(Init&& init)
{
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// The factor from points to texture pixels. Asking hasInstance first gives an answer of 1 when
// there is no director. At a factor of 2, fillTextureCoords turns a width of 50 points into 100
// pixels, and initWithPolygon divides the other way.
float Sprite::contentScale()
{
    return Director::hasInstance() ? Director::getInstance()->getContentScaleFactor() : 1.0f;
}

Sprite* Sprite::create()
{
    Sprite* sprite = new (std::nothrow) Sprite();
    if (!sprite)
        return nullptr;
    sprite->init();
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& filename)
{
    return createAndInit([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect)
{
    return createAndInit([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info)
{
    return createAndInit([&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return createAndInit([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    return createAndInit([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
        return nullptr;
    return createAndInit([&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        logMissingFrame(spriteFrameName);
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite()
{
    std::memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
}

// Drops the references that setSpriteFrame and setTexture took. The polygon info frees the arrays
// it owns afterwards, when the members are destroyed.
Sprite::~Sprite()
{
    freeSlices();
    if (_spriteFrame)
        _spriteFrame->release();
    if (_texture)
        _texture->release();
}

// A null texture makes setTexture fall back to the white one, and the empty rectangle gives the
// sprite no size until one is set.
bool Sprite::init()
{
    initWithTexture(nullptr, Rect::ZERO);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    const Rect rect = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect)
{
    return initWithTexture(texture, rect, false);
}

// The other initWithTexture overloads end here. The flips and _opacityModifyRGB are reset before
// setTexture and setTextureRect because those calls read them: the rebuild mirrors by the flips,
// and the vertex colours are recomputed if the texture's alpha format differs from the flag. Both
// dirty flags are raised again at the end.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated)
{
    const bool result = Node::init();
    if (result) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _flippedX = false;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        std::memset(static_cast<void*>(&_quad), 0, sizeof(_quad));
        const Color4B white(255, 255, 255, 255);
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = white;
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

// Records the name before loading, so getResourceName returns it even when the image fails to
// load. Type 0 marks an image file, and 1, set in initWithSpriteFrameName, a frame name.
Texture2D* Sprite::textureOfFile(const std::string& filename)
{
    if (filename.empty())
        return nullptr;
    _fileName = filename;
    _fileType = 0;
    return Director::getInstance()->getTextureCache()->addImage(filename);
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = textureOfFile(filename);
    return texture && initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = textureOfFile(filename);
    return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty()) {
        logMissingFrame(spriteFrameName);
        return false;
    }
    _fileName = spriteFrameName;
    _fileType = 1;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (!frame) {
        logMissingFrame(spriteFrameName);
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame)
        return false;
    // The first call sets up the node, texture and raw rectangle. setSpriteFrame then adds what
    // the rectangle alone lacks: the trim offset, the untrimmed size, and the frame's mesh, anchor
    // and centre rectangle where it has them.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect(), spriteFrame->isRotated());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(info.getFilename());
    if (!texture || !initWithTexture(texture))
        return false;
    // The mesh goes in after initWithTexture, whose rebuild in quad mode would point _polygonInfo
    // back at the sprite's own quad.
    _polygonInfo = info;
    _renderMode = DrawMode::POLYGON;
    const float f = contentScale();
    // Calls the Node version directly, since a mesh needs no rebuild. The size goes from pixels to
    // points: 200 at a factor of 2 becomes 100.
    Node::setContentSize(Size(info.getRect().size.width / f, info.getRect().size.height / f));
    return true;
}

// A file that does not load falls back to the white texture with an empty rectangle. The trim
// offset of an earlier frame is cleared before the rectangle is set, since the rebuild would
// otherwise shift the whole image by it.
void Sprite::setTexture(const std::string& filename)
{
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    setTexture(texture);
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(Texture2D* texture)
{
    // The shader state is picked once; a state that is already set survives later texture changes.
    if (!_glProgramState)
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));
    // Null is replaced by a white 2 by 2 texture shared through the cache under kWhiteTextureKey,
    // so the sprite can still show its plain colour. It is built on first need: 2 * 2 pixels of 4
    // bytes fill the 16 byte array.
    if (!texture) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        texture = cache->getTextureForKey(kWhiteTextureKey);
        if (!texture) {
            Image* image = new (std::nothrow) Image();
            if (image) {
                unsigned char white[16];
                std::memset(white, 0xFF, sizeof(white));
                if (image->initWithRawData(white, sizeof(white), 2, 2, 8, false))
                    texture = cache->addImage(image, kWhiteTextureKey);
                image->release();
            }
        }
    }
    // A batched sprite is drawn with the atlas texture.
    if (_renderMode == DrawMode::BATCHED)
        return;
    if (_texture == texture)
        return;
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    applyTextureBlend();
}

void Sprite::setTextureRect(const Rect& rect)
{
    setTextureRect(rect, false, rect.size);
}

// The flag, sizes and rectangle are stored first so that the single rebuild at the end sees them
// together. Calling Node::setContentSize rather than the override avoids an extra rebuild with the
// old rectangle. rect is the area in the texture, and untrimmedSize is the size the node reports.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    computeStretchScale();
    rebuildGeometry();
}

// Leaves _originalContentSize alone, because the rebuild needs the difference between the two
// sizes to centre an image that does not stretch.
void Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    computeStretchScale();
    rebuildGeometry();
}

void Sprite::rebuildGeometry()
{
    switch (_renderMode) {
    case DrawMode::QUAD:
    case DrawMode::BATCHED: {
        // With stretching on, the rectangle is scaled by the stretch factor. Without it the image
        // keeps its size and is centred in the content: an original width of 60 in a content width
        // of 100 moves it right by (100 - 60) * 0.5 = 20.
        Rect vertexRect;
        if (_stretchEnabled)
            vertexRect = Rect(0, 0, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
        else
            vertexRect =
                Rect((_contentSize.width - _originalContentSize.width) * 0.5f,
                     (_contentSize.height - _originalContentSize.height) * 0.5f, _rect.size.width, _rect.size.height);
        fillTextureCoords(_rect, &_quad);
        fillVertexCoords(vertexRect, &_quad);
        // queueQuad draws whatever _polygonInfo holds, so the quad has to be attached here to be
        // seen.
        _polygonInfo.setQuad(&_quad);
        break;
    }
    case DrawMode::NINE_SLICE:
        rebuildNineSlice();
        break;
    // A mesh brings its own vertices and texture coordinates, so a size change does not touch it.
    case DrawMode::POLYGON:
        break;
    }
}

void Sprite::fillTextureCoords(const Rect& rect)
{
    fillTextureCoords(rect, &_quad);
}

void Sprite::fillTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad)
{
    // A batched sprite samples the atlas texture, the other modes their own. With no texture the
    // coordinates stay as they were.
    Texture2D* tex =
        _renderMode == DrawMode::BATCHED ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    if (!tex)
        return;
    const float f = contentScale();
    const Rect r(rectInPoints.origin.x * f, rectInPoints.origin.y * f, rectInPoints.size.width * f,
                 rectInPoints.size.height * f);
    const float atlasWidth = static_cast<float>(tex->getPixelsWide());
    const float atlasHeight = static_cast<float>(tex->getPixelsHigh());
    // A rotated frame swaps its extents. At a content scale of 1, a 30 by 40 rectangle at (10, 20)
    // in a 100 by 100 texture spans u from 0.1 to 0.5 and v from 0.2 to 0.5.
    float left = r.origin.x / atlasWidth;
    float right = (r.origin.x + (_rectRotated ? r.size.height : r.size.width)) / atlasWidth;
    float top = r.origin.y / atlasHeight;
    float bottom = (r.origin.y + (_rectRotated ? r.size.width : r.size.height)) / atlasHeight;
    // A frame lying a quarter turn round in the sheet has the sprite's bottom
    // along the sheet's left edge: a left-right mirror on screen runs along v
    // there, and top-bottom along u.
    if (_rectRotated ? _flippedY : _flippedX)
        std::swap(left, right);
    if (_rectRotated ? _flippedX : _flippedY)
        std::swap(top, bottom);
    const Tex2F lowLeft(left, bottom), lowRight(right, bottom), highLeft(left, top), highRight(right, top);
    // The sheet corners under bl, br, tl and tr.
    const Tex2F upright[4] = {lowLeft, lowRight, highLeft, highRight};
    // With those numbers and no flip, bl gets (0.1, 0.2) and br gets (0.1, 0.5), so the sprite's
    // bottom edge runs down the sheet's left side.
    const Tex2F turned[4] = {highLeft, lowLeft, highRight, lowRight};
    const Tex2F* corners = _rectRotated ? turned : upright;
    outQuad->bl.texCoords = corners[0];
    outQuad->br.texCoords = corners[1];
    outQuad->tl.texCoords = corners[2];
    outQuad->tr.texCoords = corners[3];
}

// Stores in _offsetPosition the lower left corner of the trimmed image within the untrimmed size.
// With a width of 60 trimmed from 100 and an offset of 5 from the centre, x is 5 + (100 - 60) *
// 0.5 = 25; flipped, the offset counts as -5 and x is 15.
void Sprite::fillVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad)
{
    Vec2 o = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        o.x = -o.x;
    if (_flippedY)
        o.y = -o.y;
    o.x += (_originalContentSize.width - _rect.size.width) * 0.5f;
    o.y += (_originalContentSize.height - _rect.size.height) * 0.5f;
    _offsetPosition = o;
    // The corners of a batched quad depend on its transform into the batch's space, so they are
    // left to the update that the dirty flag asks for. The unscaled offset is already stored by
    // then.
    if (_renderMode == DrawMode::BATCHED) {
        setDirty(true);
        return;
    }
    // A stretched quad scales its offset along with its size, so the trimmed margins grow in
    // proportion.
    if (_renderMode == DrawMode::QUAD)
        _offsetPosition = Vec2(o.x * _stretchFactor.x, o.y * _stretchFactor.y);
    const float x1 = _offsetPosition.x + rect.origin.x;
    const float y1 = _offsetPosition.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    outQuad->bl.vertices = Vec3(x1, y1, 0);
    outQuad->br.vertices = Vec3(x2, y1, 0);
    outQuad->tl.vertices = Vec3(x1, y2, 0);
    outQuad->tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setSpriteFrame(const std::string& spriteFrameName)
{
    if (spriteFrameName.empty())
        return;
    // A name the cache does not hold leaves the sprite as it is.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName))
        setSpriteFrame(frame);
}

// The order of steps matters. The offset and texture go in before setTextureRect, whose rebuild
// reads both. The mesh is copied after it, because in quad mode that rebuild attaches the sprite's
// own quad to _polygonInfo. Anchor and centre rectangle come last and change only if the frame
// carries them. Passing the current frame again skips the reference counting but still reapplies
// the rest.
void Sprite::setSpriteFrame(SpriteFrame* newFrame)
{
    if (!newFrame)
        return;
    if (_spriteFrame != newFrame) {
        newFrame->retain();
        if (_spriteFrame)
            _spriteFrame->release();
        _spriteFrame = newFrame;
    }
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture)
        setTexture(texture);
    _rectRotated = newFrame->isRotated();
    // A plain frame after a meshed one: drawing the old mesh would show the
    // previous image.
    if (!newFrame->hasPolygonInfo() && _renderMode == DrawMode::POLYGON)
        _renderMode = DrawMode::QUAD;
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
    if (newFrame->hasPolygonInfo()) {
        _polygonInfo = newFrame->getPolygonInfo();
        _renderMode = DrawMode::POLYGON;
        // The fresh copy comes from the frame and knows nothing of this sprite's flips or colour,
        // so both are applied to it again.
        if (_flippedX)
            applyFlipX();
        if (_flippedY)
            applyFlipY();
        updateColor();
    }
    if (newFrame->hasAnchorPoint())
        setAnchorPoint(newFrame->getAnchorPoint());
    if (newFrame->hasCenterRect())
        setCenterRect(newFrame->getCenterRect());
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    if (animationName.empty())
        return;
    // An unknown animation or an index past its frames leaves the sprite as it is.
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= animation->getFrames().size())
        return;
    setSpriteFrame(animation->getFrames().at(static_cast<std::size_t>(frameIndex))->getSpriteFrame());
}

// Without a frame set, builds one from the current rectangle. The fields are in points and the
// frame is made from pixels, hence the factor: at a scale of 2, a 50 by 30 rectangle is passed as
// 100 by 60.
SpriteFrame* Sprite::getSpriteFrame() const
{
    if (_spriteFrame)
        return _spriteFrame;
    const float f = contentScale();
    return SpriteFrame::createWithTexture(
        _texture, Rect(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f, _rect.size.height * f),
        _rectRotated, Vec2(_unflippedOffsetPositionFromCenter.x * f, _unflippedOffsetPositionFromCenter.y * f),
        Size(_originalContentSize.width * f, _originalContentSize.height * f));
}

// Compares by content rather than by pointer: an equal rectangle, GL texture name and offset are
// enough, so two separate frames describing the same area both match. A missing texture counts as
// name 0.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame)
        return false;
    Texture2D* frameTexture = frame->getTexture();
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

// The early return is needed for more than speed: on a polygon applyFlipX mirrors the stored
// vertices, so a repeated call with the same value would undo the flip.
void Sprite::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX)
        return;
    _flippedX = flippedX;
    applyFlipX();
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY)
        return;
    _flippedY = flippedY;
    applyFlipY();
}

void Sprite::applyFlipX()
{
    applyFlip(&Vec3::x, _contentSize.width);
}

void Sprite::applyFlipY()
{
    applyFlip(&Vec3::y, _contentSize.height);
}

void Sprite::applyFlip(float Vec3::*axis, float extent)
{
    switch (_renderMode) {
    case DrawMode::BATCHED:
        setDirty(true);
        break;
    case DrawMode::POLYGON:
        // Mirrors about the middle of the extent: with a width of 100, x = 30 becomes 70. A second
        // pass over the same extent restores the vertices, which is how turning a flip off works.
        for (int i = 0; i < _polygonInfo.triangles.vertCount; ++i) {
            float& coordinate = _polygonInfo.triangles.verts[i].vertices.*axis;
            coordinate = extent - coordinate;
        }
        break;
    default:
        rebuildGeometry();
        break;
    }
}

// Leaves the texture and content size as they are, so the mesh's texture coordinates must fit the
// texture already set.
void Sprite::setPolygonInfo(const PolygonInfo& info)
{
    _polygonInfo = info;
    _renderMode = DrawMode::POLYGON;
}

void Sprite::updateColor()
{
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    // Premultiplied colours are scaled by the opacity as well: red 200 at opacity 128 is 200 * 128
    // / 255 = 100.39, cut to 100.
    if (_opacityModifyRGB) {
        const double factor = _displayedOpacity / 255.0;
        color.r = static_cast<std::uint8_t>(color.r * factor);
        color.g = static_cast<std::uint8_t>(color.g * factor);
        color.b = static_cast<std::uint8_t>(color.b * factor);
    }
    // Colours go into the mesh and into the quad too, so they are right when a later plain frame
    // switches a polygon back to quad mode.
    for (int i = 0; i < _polygonInfo.triangles.vertCount; ++i)
        _polygonInfo.triangles.verts[i].colors = color;
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
    if (_renderMode == DrawMode::BATCHED) {
        // An index of -1 means there is no atlas slot yet, so the colour waits for the dirty
        // update; otherwise the quad goes straight to the atlas.
        if (_atlasIndex == -1)
            setDirty(true);
        else if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
    }
}

// Runs when setTexture swaps the texture and picks the blend function from its alpha format,
// replacing one set earlier through setBlendFunc. A caller with a custom blend must therefore set
// it after the texture. A missing texture counts as not premultiplied.
void Sprite::applyTextureBlend()
{
    const bool premultiplied = _texture && _texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    if (_opacityModifyRGB == modify)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

// The body of draw, shared with the leaf visit.
inline __attribute__((always_inline)) void Sprite::queueQuad(Renderer* renderer, const Mat4& transform,
                                                             std::uint32_t flags)
{
    if (!_texture)
        return;
    // The culling result is kept between draws: under the default camera the bounds are tested
    // again only if the node's transform or the camera's view projection changed. Under another
    // camera, or with none, the sprite counts as visible.
    Camera* camera = Camera::getVisitingCamera();
    if (!camera) {
        _insideBounds = true;
    } else if (!Camera::isDefaultCameraVisiting() || (flags & VISIT_TRANSFORM_DIRTY) ||
               camera->isViewProjectionUpdated()) {
        _insideBounds = !Camera::isDefaultCameraVisiting() || passculling::seesNode(transform, _contentSize);
    }
    if (!_insideBounds)
        return;
    _trianglesCommand.refill(_globalZOrder, _texture->getName(), _texture->getAlphaTextureName(), _glProgramState,
                             _blendFunc, _polygonInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    queueQuad(renderer, transform, flags);
}

void Sprite::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    // typeid matches the exact class, so a derived sprite takes the full Node::visit. The short
    // path below calls queueQuad directly and would bypass an overridden draw.
    if (!_children.empty() || typeid(*this) != typeid(Sprite)) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_visible)
        return;
    // What Node::visit does for a leaf, less the model-view push and pop:
    // nothing between them reads the stack when the draw is this class's.
    std::uint32_t flags = parentFlags;
    if (updateModelView<true>(parentTransform, flags))
        queueQuad(renderer, _modelViewTransform, flags);
}

// The Node setters that move the quad: each does what Node does, then a
// sprite in a batch marks its quad for rewriting.
#define E2D_SPRITE_MOVES_ITS_QUAD(setter, parameters, arguments)                                                       \
    void Sprite::setter parameters                                                                                     \
    {                                                                                                                  \
        Node::setter arguments;                                                                                        \
        markTransformChangedForBatch();                                                                                \
    }
// Parameter and argument lists are passed in parentheses so that the commas of the two-value
// overloads stay inside one macro argument. The Node call comes first, so the sprite is marked
// once the new value is in place.
E2D_SPRITE_MOVES_ITS_QUAD(setScaleX, (float scaleX), (scaleX))
E2D_SPRITE_MOVES_ITS_QUAD(setScaleY, (float scaleY), (scaleY))
E2D_SPRITE_MOVES_ITS_QUAD(setScale, (float scale), (scale))
E2D_SPRITE_MOVES_ITS_QUAD(setScale, (float scaleX, float scaleY), (scaleX, scaleY))
E2D_SPRITE_MOVES_ITS_QUAD(setPosition, (const Vec2& position), (position))
E2D_SPRITE_MOVES_ITS_QUAD(setPosition, (float x, float y), (x, y))
E2D_SPRITE_MOVES_ITS_QUAD(setPositionZ, (float positionZ), (positionZ))
E2D_SPRITE_MOVES_ITS_QUAD(setSkewX, (float skewX), (skewX))
E2D_SPRITE_MOVES_ITS_QUAD(setSkewY, (float skewY), (skewY))
E2D_SPRITE_MOVES_ITS_QUAD(setAnchorPoint, (const Vec2& anchorPoint), (anchorPoint))
E2D_SPRITE_MOVES_ITS_QUAD(setVisible, (bool visible), (visible))
E2D_SPRITE_MOVES_ITS_QUAD(setRotation, (float rotation), (rotation))
E2D_SPRITE_MOVES_ITS_QUAD(setRotationSkewX, (float rotationX), (rotationX))
E2D_SPRITE_MOVES_ITS_QUAD(setRotationSkewY, (float rotationY), (rotationY))
#undef E2D_SPRITE_MOVES_ITS_QUAD

// --- cloning ---------------------------------------------------------------------

Sprite* Sprite::newCloneInstance() const
{
    return Sprite::create();
}

// Shares the source's frame if it has one set; otherwise getSpriteFrame builds a new autoreleased
// frame, which the copy then retains.
void Sprite::copyCloneProperties(const Sprite* source)
{
    setSpriteFrame(source->getSpriteFrame());
}

namespace {
// One hook shared by the whole program. While it is null, cloneChildrenFrom leaves out children
// that are not sprites.
Sprite::WidgetCloner s_widgetCloner = nullptr;
} // namespace

void Sprite::setWidgetCloner(WidgetCloner cloner)
{
    s_widgetCloner = cloner;
}

// Sprite children go through clone, which calls back into this method, so a tree of sprites is
// copied depth first. A child whose clone is null is skipped and the rest go on.
void Sprite::cloneChildrenFrom(const Sprite* source)
{
    for (Node* child : source->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) {
            if (Sprite* copy = sprite->clone())
                addChild(copy);
        } else if (s_widgetCloner) {
            if (Node* copy = s_widgetCloner(child))
                addChild(copy);
        }
    }
}

// Node properties are set first, then the frame, then the children; the last two steps are
// virtual, so a derived class can extend them without repeating the rest. The copy has no parent,
// and the caller must retain it or add it to a node to keep it past the autorelease pool.
Sprite* Sprite::clone() const
{
    Sprite* copy = newCloneInstance();
    if (!copy)
        return nullptr;
    copy->setVisible(isVisible());
    copy->setLocalZOrder(getLocalZOrder());
    copy->setTag(getTag());
    copy->setName(getName());
    copy->setContentSize(_contentSize);
    copy->setPosition(getPosition());
    copy->setAnchorPoint(getAnchorPoint());
    copy->setScaleX(getScaleX());
    copy->setScaleY(getScaleY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->copyCloneProperties(this);
    copy->cloneChildrenFrom(this);
    return copy;
}

} // namespace e2d
