/*
 * Builds a node around one texture atlas and hands the atlas quads to the renderer in a single
 * quad command. Creation goes from the tile image through the texture cache into initWithTexture,
 * which checks the sizes, builds the atlas and then derives blending, grid and program state from
 * the texture. Colour is held twice: as the caller gave it in _colorUnmodified, and as shown in
 * the base node, scaled by opacity while _isOpacityModifyRGB is set. Replacing the texture updates
 * blending and that flag, but leaves the grid and the quad count as they were.
 */
#include "2d/draw/AtlasNode.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <new>

namespace e2d {

AtlasNode* AtlasNode::create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    return initAutoreleased(new (std::nothrow) AtlasNode(), [&](AtlasNode* made) {
        return made->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender);
    });
}

AtlasNode::~AtlasNode()
{
    // The node owns one reference to its atlas, either the one it was created with or the one
    // setTextureAtlas retained.
    if (_textureAtlas)
        _textureAtlas->release();
}

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(tile) : nullptr;
    if (!texture) {
        log("AtlasNode: tile image '%s' refused: it cannot be loaded", tile.c_str());
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender)
{
    if (!texture) {
        log("AtlasNode: null texture refused");
        return false;
    }
    // The grid divides by the cell size.
    if (tileWidth <= 0 || tileHeight <= 0) {
        log("AtlasNode: cell size %d x %d refused: both sides must be at least 1", tileWidth, tileHeight);
        return false;
    }
    if (itemsToRender < 0 || itemsToRender > TextureAtlas::kMaxCapacity) {
        log("AtlasNode: capacity %d refused: it must lie in 0..%zd", itemsToRender, TextureAtlas::kMaxCapacity);
        return false;
    }
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    // White and a true flag go in before updateBlendFunc, which reads the colour back through
    // getColor. With the flag true that yields this white instead of whatever the base node holds.
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas)
        return false;
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    // The previous atlas is dropped only once the new one is ready, so a repeated initialisation
    // that fails keeps the old atlas.
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = atlas;

    // This and calculateMaxItems reach the texture through _textureAtlas, so both must follow the
    // assignment.
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", texture));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    if (!texture || _itemWidth <= 0 || _itemHeight <= 0) {
        _itemsPerRow = _itemsPerColumn = 0;
        return;
    }
    Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // The cast drops partial cells: a texture 100 wide with cells 32 wide gives 3 per row, and the
    // last 4 units stay unused.
    _itemsPerRow = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    _itemsPerColumn = static_cast<int>(size.height / static_cast<float>(_itemHeight));
}

void AtlasNode::updateAtlasValues() {}

void AtlasNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    // Retaining before releasing keeps the atlas alive when the caller passes the one the node
    // already holds.
    if (textureAtlas)
        textureAtlas->retain();
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

void AtlasNode::setQuadsToDraw(ssize_t quadsToDraw)
{
    ssize_t capacity = _textureAtlas ? _textureAtlas->getCapacity() : 0;
    _quadsToDraw = std::clamp<ssize_t>(quadsToDraw, 0, capacity);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas)
        return;
    _quadCommand.init(_globalZOrder, _textureAtlas->getTexture(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform, flags);
    renderer->addCommand(&_quadCommand);
}

// --- colour and opacity ------------------------------------------------------------

void AtlasNode::setColor(const Color3B& color)
{
    // The unscaled colour is kept so that each opacity change starts from it; scaling the shown
    // colour again would darken it a little more every time.
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // Integer division rounds down: a channel of 200 at opacity 128 becomes 25600 / 255 = 100.
        shown.r = static_cast<std::uint8_t>(shown.r * _displayedOpacity / 255);
        shown.g = static_cast<std::uint8_t>(shown.g * _displayedOpacity / 255);
        shown.b = static_cast<std::uint8_t>(shown.b * _displayedOpacity / 255);
    }
    Node::setColor(shown);
}

const Color3B& AtlasNode::getColor() const
{
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setOpacity(std::uint8_t opacity)
{
    Node::setOpacity(opacity);
    // The premultiplied colour follows the new opacity.
    if (_isOpacityModifyRGB)
        setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool value)
{
    // The colour must be read under the old flag. Once the flag goes from true to false, getColor
    // returns the base node's scaled value, so the 200 that is shown as 100 would stay 100 for
    // good.
    Color3B oldColor = getColor();
    _isOpacityModifyRGB = value;
    setColor(oldColor);
}

// --- texture ------------------------------------------------------------------------

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas) {
        log("AtlasNode::setTexture refused: the node has no atlas yet");
        return;
    }
    _textureAtlas->setTexture(texture);
    // This replaces a blend function set earlier through setBlendFunc. A null texture gets the
    // non-premultiplied one.
    updateBlendFunc();
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

void AtlasNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture && texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

} // namespace e2d
