/*
 * Draws a sprite as nine slices whose borders keep their size while the centre stretches. The
 * initialisers let Sprite set up the texture and frame and then call applyCapInsets, which chooses
 * between the insets stored with a nine-patch image and those of the caller. setCapInsets turns
 * the choice into four border widths and a centre rectangle for Sprite. The frame has to be in
 * place first, because insets are measured against its original size and texture rectangle. The
 * borders are kept in simple mode too, so that switching back to slices can restore them.
 */
#include "ui/core/Scale9Sprite.h"

#include "2d/core/Director.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace e2d {
namespace ui {

namespace {

bool finiteRect(const Rect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// new, the initialiser, then autorelease; null when either fails.
template <typename Init> Scale9Sprite* makeScale9(Scale9Sprite* sprite, Init&& init)
{
    if (!sprite)
        return nullptr;
    if (!init(sprite)) {
        // The sprite is not in the autorelease pool yet, so it has to be deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

// ---- creation ---------------------------------------------------------------

Scale9Sprite* Scale9Sprite::create()
{
    return makeScale9(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect)
{
    // Zero insets are a request for the default split into thirds, made in setCapInsets.
    return create(file, rect, Rect::ZERO);
}

// The argument order tells the overloads apart: with the rectangle first it means cap insets, with
// the file first it means the part of the image to use.
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithFile(capInsets, file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    return create(Rect::ZERO, file);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithSpriteFrame(spriteFrame, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame)
{
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithSpriteFrameName(spriteFrameName, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& spriteFrameName)
{
    Scale9Sprite* sprite = createWithSpriteFrameName(spriteFrameName, Rect::ZERO);
    if (!sprite)
        log("Could not allocate Scale9Sprite()");
    return sprite;
}

// ---- initialisers -------------------------------------------------------------

bool Scale9Sprite::init()
{
    const bool result = Sprite::init();
    applyCapInsets(_texture, Rect::ZERO);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    // Read before the base initialiser runs, because getCapInsets derives the centre from the
    // current original size. Afterwards the old borders would be combined with the new frame's
    // size.
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file);
    applyCapInsets(_texture, insets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect)
{
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithFile(file, rect);
    applyCapInsets(_texture, insets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName)
{
    const Rect insets = getCapInsets();
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    applyCapInsets(_texture, insets);
    return result;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // A zero rectangle stands for the whole image.
    const bool result = rect.equals(Rect::ZERO) ? Sprite::initWithFile(file) : Sprite::initWithFile(file, rect);
    applyCapInsets(_texture, capInsets);
    return result;
}

bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file)
{
    const bool result = Sprite::initWithFile(file);
    applyCapInsets(_texture, capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    const bool result = Sprite::initWithSpriteFrame(spriteFrame);
    applyCapInsets(_texture, capInsets);
    return result;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets)
{
    const bool result = Sprite::initWithSpriteFrameName(spriteFrameName);
    applyCapInsets(_texture, capInsets);
    return result;
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // Describes an untrimmed frame: no offset, and an original size equal to the rectangle.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets)
{
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                        const Rect& capInsets)
{
    // The sprite passed in merely lends its texture; it is not kept.
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) {
        // Without a texture the sprite is still initialised, as an empty one, and the result is
        // whatever Sprite reports.
        const bool result = Sprite::initWithTexture(nullptr, rect, rotated);
        if (!_isPatch9)
            setCapInsets(capInsets);
        return result;
    }
    // A zero rectangle selects the whole texture.
    Rect frameRect = rect;
    if (frameRect.equals(Rect::ZERO))
        frameRect.size = texture->getContentSize();
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, frameRect, rotated, offset, originalSize);
    const bool result = frame && Sprite::initWithSpriteFrame(frame);
    applyCapInsets(texture, capInsets);
    return result;
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets)
{
    // The temporary sprite just carries the batch's texture into init. A null batch node ends in
    // init's branch without a texture.
    Sprite* sprite = batchNode ? Sprite::createWithTexture(batchNode->getTexture()) : nullptr;
    return init(sprite, rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets)
{
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                    const Size& originalSize, const Rect& capInsets)
{
    // Unlike init, a missing texture is refused here and the sprite keeps its present frame.
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) {
        log("Scale9Sprite::updateWithSprite refused: no sprite texture");
        return false;
    }
    // Rectangle, offset and original size are scaled together, so they stay in proportion. At a
    // factor of 2, a rectangle (10, 10, 40, 20) becomes (20, 20, 80, 40).
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, pixels, rotated, offset * scale,
                                                        Size(originalSize.width * scale, originalSize.height * scale));
    if (!frame)
        return false;
    Sprite::setSpriteFrame(frame);
    setCapInsets(capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets)
{
    // The frame goes first: setCapInsets clamps against its original size and would otherwise
    // measure the insets on the old frame.
    Sprite::setSpriteFrame(spriteFrame);
    setCapInsets(capInsets);
}

void Scale9Sprite::applyCapInsets(Texture2D* texture, const Rect& capInsets)
{
    // Insets that come with the image take precedence over the caller's. A zero rectangle means
    // that the texture has none for this frame, and the caller's are then used below.
    if (texture && texture->isContain9PatchInfo()) {
        const Rect patchInsets = texture->getSpriteFrameCapInset(getSpriteFrame());
        if (!patchInsets.equals(Rect::ZERO)) {
            // The image's one-pixel marker border is not part of the picture;
            // 1.3 rather than 1 keeps linear filtering off the marker texels.
            Rect inner = _rect;
            inner.origin.x += 1.3f;
            inner.origin.y += 1.3f;
            inner.size.width -= 2.0f;
            inner.size.height -= 2.0f;
            // Has to precede setCapInsets, which reads the texture rectangle changed here. Setting
            // the flag afterwards keeps the last branch from replacing the image's insets with the
            // caller's.
            setTextureRect(inner, _rectRotated, inner.size);
            _isPatch9 = true;
            setCapInsets(patchInsets);
        }
    }
    if (!_isPatch9)
        setCapInsets(capInsets);
}

// ---- cap insets and size ----------------------------------------------------------

Rect Scale9Sprite::getCapInsets() const
{
    // The inverse of setCapInsets: rebuilds the centre from the four borders. With an original
    // width of 90, a left border of 20 and a right one of 30, the centre starts at 20 and is 40
    // wide.
    const Size& original = _originalContentSize;
    return Rect(_insetLeft, _insetTop, original.width - _insetLeft - _insetRight,
                original.height - _insetTop - _insetBottom);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    // Comparisons with NaN are false, so a NaN would pass through the clamps below and end up in
    // the borders.
    if (!finiteRect(capInsets)) {
        log("Scale9Sprite::setCapInsets refused: insets (%g, %g, %g, %g) are not finite", capInsets.origin.x,
            capInsets.origin.y, capInsets.size.width, capInsets.size.height);
        return;
    }
    const float w = _originalContentSize.width;
    const float h = _originalContentSize.height;
    // A zero rectangle asks for thirds: a 90 by 60 frame gets a centre of (30, 20, 30, 20).
    Rect r = capInsets;
    if (r.equals(Rect::ZERO))
        r = Rect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
    // Insets that do not fit the frame are clamped, never refused; negative
    // ones count as not fitting.
    const float left = (r.origin.x > w || r.origin.x < 0.0f) ? 0.0f : r.origin.x;
    const float top = (r.origin.y > h || r.origin.y < 0.0f) ? 0.0f : r.origin.y;
    // A centre that does not fit shrinks to 1 rather than 0, which leaves a strip to stretch.
    if (r.size.width > w || r.size.width < 0.0f)
        r.size.width = 1.0f;
    if (r.size.height > h || r.size.height < 0.0f)
        r.size.height = 1.0f;
    _insetLeft = left;
    _insetTop = top;
    // The right and bottom borders are what remains of the original size, so the borders and the
    // centre add up to the full frame.
    _insetRight = w - left - r.size.width;
    _insetBottom = h - top - r.size.height;

    // The insets are measured on the untrimmed frame; the centre rectangle
    // lives in the trimmed texture rectangle, which the offset places.
    const float rw = _rect.size.width;
    const float rh = _rect.size.height;
    const Vec2& offset = _unflippedOffsetPositionFromCenter;
    // Subtracts the width trimmed off the left. For an original width of 100, a trimmed width of
    // 80 and an offset of 5, that is 5 + 10 = 15, so a left border of 20 starts the centre at 5.
    const float x = left - (offset.x + (w - rw) * 0.5f);
    // Insets count down from the top while the offset points up, hence the opposite sign. With the
    // same numbers vertically, 10 - 5 = 5 is trimmed off the top, and a top border of 20 gives 15.
    const float y = top - ((h - rh) * 0.5f - offset.y);
    // Cuts the centre to the trimmed rectangle, and the outer max turns a centre lying wholly in
    // the trimmed part into an empty one. In an untrimmed frame 90 wide, a left of 60 and a width
    // of 50 end at 90, so the centre is 30 wide.
    const float x0 = std::max(x, 0.0f);
    const float y0 = std::max(y, 0.0f);
    const float x1 = std::min(rw, x + r.size.width);
    const float y1 = std::min(rh, y + r.size.height);
    const Rect centre(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    // In simple mode the borders are stored above but not applied; setRenderingType applies them
    // on the change to slices.
    if (_renderingType == RenderingType::SLICE && !drawsPolygon())
        setCenterRect(centre);
}

void Scale9Sprite::setInsetLeft(float value)
{
    // The opposite border stays and the centre takes up the difference: in a 90-wide frame with
    // borders of 30, a left of 20 widens the centre to 40. Passing the result through setCapInsets
    // clamps it and updates the centre rectangle. In simple mode the value is just stored.
    _insetLeft = value;
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setInsetTop(float value)
{
    _insetTop = value;
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setInsetRight(float value)
{
    // Too large a value is corrected on the way through setCapInsets. In a 90-wide frame with a
    // left border of 30, a right one of 70 leaves -10 for the centre, which becomes 1, and the
    // right border ends up as 59.
    _insetRight = value;
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setInsetBottom(float value)
{
    _insetBottom = value;
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
}

void Scale9Sprite::setPreferredSize(const Size& size)
{
    setContentSize(size);
}

void Scale9Sprite::setContentSize(const Size& size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
        log("Scale9Sprite::setContentSize refused: size (%g, %g) is not finite", size.width, size.height);
        return;
    }
    Size clamped = size;
    // Each side is clamped alone, so (-5, 20) becomes (0, 20).
    if (clamped.width < 0.0f || clamped.height < 0.0f) {
        log("Scale9Sprite::setContentSize: negative size (%g, %g) clamped to 0", size.width, size.height);
        clamped.width = std::max(0.0f, clamped.width);
        clamped.height = std::max(0.0f, clamped.height);
    }
    Sprite::setContentSize(clamped);
}

// Builds a new sprite on the same texture, rectangle and original size with other insets; this
// sprite is left unchanged.
Scale9Sprite* Scale9Sprite::resizableSpriteWithCapInsets(const Rect& capInsets) const
{
    auto* sprite = new (std::nothrow) Scale9Sprite();
    if (!sprite)
        return nullptr;
    // The cast is needed because init takes a non-const sprite, though it does no more than ask it
    // for its texture.
    if (!sprite->init(const_cast<Scale9Sprite*>(this), _rect, _rectRotated, Vec2::ZERO, _originalContentSize,
                      capInsets)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// ---- modes --------------------------------------------------------------------

void Scale9Sprite::setRenderingType(RenderingType type)
{
    // A sprite drawn as a polygon keeps its mode, since setCapInsets gives it no centre rectangle
    // either.
    if (drawsPolygon() || type == _renderingType)
        return;
    if (type != RenderingType::SIMPLE && type != RenderingType::SLICE) {
        log("Scale9Sprite::setRenderingType refused: unknown type %d", static_cast<int>(type));
        return;
    }
    _renderingType = type;
    // Entering slice mode applies the stored borders, including those set during simple mode.
    // Leaving it makes the centre cover the whole sprite, so that it scales as one piece.
    if (_renderingType == RenderingType::SLICE)
        setCapInsets(getCapInsets());
    else
        setCenterRectNormalized(Rect(0.0f, 0.0f, 1.0f, 1.0f));
}

void Scale9Sprite::setScale9Enabled(bool enabled)
{
    if (drawsPolygon())
        return;
    // Slicing and stretching are switched together: without stretching, a content size differing
    // from the frame's would not resize the slices.
    setRenderingType(enabled ? RenderingType::SLICE : RenderingType::SIMPLE);
    setStretchEnabled(enabled);
}

void Scale9Sprite::setState(State state)
{
    if (state == _brightState)
        return;
    const char* program = nullptr;
    if (state == State::NORMAL)
        program = "ShaderPositionTextureColor_noMVP";
    else if (state == State::GRAY)
        program = "ShaderUIGrayScale";
    // Tested before anything is stored, so a refused state leaves both the recorded state and the
    // shader as they were.
    if (!program) {
        log("Scale9Sprite::setState refused: unknown state %d", static_cast<int>(state));
        return;
    }
    _brightState = state;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(program, _texture));
}

void Scale9Sprite::copyTo(Scale9Sprite* copy) const
{
    if (!copy)
        return;
    // Goes first because it sets up the frame and resets properties; the calls after it put this
    // sprite's mode, size, transform and colour in place of the defaults.
    copy->initWithSpriteFrame(getSpriteFrame(), getCapInsets());
    copy->setRenderingType(_renderingType);
    copy->setScale9Enabled(isScale9Enabled());
    copy->_isPatch9 = _isPatch9;
    copy->_brightState = _brightState;
    copy->setContentSize(getContentSize());
    copy->setPosition(getPosition());
    copy->setScale(getScaleX(), getScaleY());
    copy->setRotation(getRotation());
    copy->setRotationSkewX(getRotationSkewX());
    copy->setRotationSkewY(getRotationSkewY());
    copy->setColor(getColor());
    copy->setOpacity(getOpacity());
    copy->_originalContentSize = _originalContentSize;
}

Sprite* Scale9Sprite::newCloneInstance() const
{
    // An instance of this class rather than a plain Sprite, so that the override of
    // copyCloneProperties below can fill it through copyTo.
    return Scale9Sprite::create();
}

void Scale9Sprite::copyCloneProperties(const Sprite* source)
{
    // A source that is not a nine-slice sprite has no insets or mode to copy, so the base class
    // handles it.
    if (auto* nineSlice = dynamic_cast<const Scale9Sprite*>(source)) {
        nineSlice->copyTo(this);
        // Re-initialising resets the anchor; the clone keeps the source's.
        setAnchorPoint(source->getAnchorPoint());
    } else {
        Sprite::copyCloneProperties(source);
    }
}

} // namespace ui
} // namespace e2d
