/*
 * Turns a layer's tile array into quads of one sprite batch and keeps three things in step: the
 * GIDs in _tiles, the sorted keys in _atlasIndexArray and the quads in the atlas, where entry i of
 * the key list belongs to quad i. initWithTilesetInfo has to succeed before setupTiles fills the
 * atlas. Later changes find a cell's quad by searching for its key, then insert, rewrite or remove
 * it. Cells turned into child sprites carry their own atlas index, which has to move when a quad
 * is inserted or removed before them.
 */
#include "2d/tilemaps/TMXLayer.h"

#include "2d/core/Director.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return initAutoreleased(new (std::nothrow) TMXLayer(),
                            [&](TMXLayer* made) { return made->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

TMXLayer::~TMXLayer()
{
    if (_reusedTile)
        _reusedTile->release();
}

// Every check that can fail comes before the first member of the layer data is set, so on failure
// the tile array still belongs to the layer info and is not freed twice.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (!tilesetInfo || !layerInfo || !mapInfo)
        return false;
    const std::size_t cells = layerInfo->getTileCount();
    if (!layerInfo->_tiles || cells == 0)
        return false;
    std::size_t used = 0;
    // Masking the flag bits off first means that a cell with flags but no tile number is not
    // counted.
    for (std::size_t i = 0; i < cells; ++i)
        if ((layerInfo->_tiles[i] & kTMXFlippedMask) != 0)
            ++used;
    if (used > static_cast<std::size_t>(TextureAtlas::kMaxCapacity)) {
        log("TMXLayer: layer \"%s\" refused: %zu tiles, a batch holds at most %zd (use the fast tile map)",
            layerInfo->_name.c_str(), used, TextureAtlas::kMaxCapacity);
        return false;
    }
    Texture2D* texture = loadTilesetTexture(tilesetInfo, "TMXLayer", layerInfo->_name);
    if (!texture)
        return false;
    // Room for about a third of the cells to begin with: a 20 x 10 layer starts with 200 * 0.35 +
    // 1 = 71 quads. The cap keeps a large, sparsely filled layer within what an atlas can hold.
    const float capacity = layerInfo->_layerSize.width * layerInfo->_layerSize.height * 0.35f + 1.0f;
    const auto quads = std::min(static_cast<ssize_t>(capacity), TextureAtlas::kMaxCapacity);
    if (!SpriteBatchNode::initWithTexture(texture, quads))
        return false;

    // Nothing fails from here on: the tile array changes hands now.
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    // From here on the array is freed by the base class destructor, by setTiles or by releaseMap.
    _tiles = layerInfo->_tiles;
    _opacity = layerInfo->_opacity;
    setProperties(layerInfo->getProperties());
    _contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    setTileSet(tilesetInfo);
    // Has to come before the offset and the size below, which are computed from the map's tile
    // size, orientation and stagger settings.
    takeMapLayout(mapInfo);

    const Vec2 offset = layerOffsetInPixels(layerInfo->_offset);
    setPosition(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor);
    _atlasIndexArray.clear();
    _atlasIndexArray.reserve(used);
    const Size size = layerSizeInPixels();
    setContentSize(Size(size.width / _contentScaleFactor, size.height / _contentScaleFactor));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

// Passing the array the layer already holds is harmless: it is then kept, not freed.
void TMXLayer::setTiles(std::uint32_t* tiles)
{
    if (tiles != _tiles)
        delete[] _tiles;
    _tiles = tiles;
}

std::string TMXLayer::getDescription() const
{
    return describe("TMXLayer", _tag);
}

// Reads the vertex Z settings from the layer's properties as a side effect of asking for the alpha
// test program. That is why setupTiles calls it before placing tiles: getVertexZForPos depends on
// the result. Without a program the layer keeps the one it has. The program must be in use before
// its uniform is set, because GL writes uniforms to the current program.
void TMXLayer::parseInternalProperties()
{
    float alphaValue = 0.0f;
    GLProgram* program = alphaTestProgram(alphaValue);
    if (!program)
        return;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgram(program));
    program->use();
    program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                      alphaValue);
}

// --- building the atlas -----------------------------------------------------------------

void TMXLayer::setupTiles()
{
    if (!_tiles || !_tileSet)
        return;
    Texture2D* texture = _textureAtlas->getTexture();
    _tileSet->_imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();
    parseInternalProperties();

    const int width = static_cast<int>(_layerSize.width), height = static_cast<int>(_layerSize.height);
    std::size_t pastTileSet = 0;
    for (int y = 0; y < height; ++y) {
        // In drawing order, which is the order of the atlas keys.
        forEachColumn(0, width, [&](int column) {
            const std::uint32_t gid = _tiles[column + y * width];
            if (gid == 0)
                return;
            // The cell keeps its number in _tiles but gets neither quad nor key, so code that
            // looks up a key must expect -1 even for a cell that is not empty.
            if (isPastTileSet(gid)) {
                ++pastTileSet;
                return;
            }
            appendTileForGID(gid, column, y);
        });
    }
    if (pastTileSet > 0)
        log("TMXLayer: layer \"%s\": %zu tiles name numbers past the tile set \"%s\" (%u tiles); they are left out",
            _layerName.c_str(), pastTileSet, _tileSet->_name.c_str(), _tileSet->getTileCount());
}

// Gives each cell a number that rises in drawing order. With staggered columns, one half of a row
// comes before the other: in a row of width 5, columns 0, 2, 4, 1, 3 get 0 to 4, or with the even
// stagger index columns 1, 3, 0, 2, 4 do. The order must match the one in which setupTiles visits
// the columns, or the key list would not be sorted.
int TMXLayer::atlasKey(int x, int y) const
{
    const int width = static_cast<int>(_layerSize.width);
    const int row = y * width;
    if (!staggersColumns())
        return x + row;
    if (_staggerIndex == TMXStaggerIndex_Even)
        return x % 2 == 1 ? x / 2 + row : x / 2 + width / 2 + row;
    return x % 2 == 0 ? x / 2 + row : x / 2 + (width + 1) / 2 + row;
}

// The inverse of atlasKey. With width 5, staggered columns and the odd index, key 9 is row 1, rest
// 4; as 4 is not below 3, x = 2 * (4 - 3) + 1 = 3 and the cell is 3 + 5 = 8. The lower limit of 1
// on the width avoids a division by zero.
int TMXLayer::cellOfAtlasKey(int key) const
{
    const int width = std::max(static_cast<int>(_layerSize.width), 1);
    if (!staggersColumns())
        return key;
    const int row = key / width, rest = key % width;
    int x;
    if (_staggerIndex == TMXStaggerIndex_Even)
        x = rest < width / 2 ? 2 * rest + 1 : 2 * (rest - width / 2);
    else
        x = rest < (width + 1) / 2 ? 2 * rest : 2 * (rest - (width + 1) / 2) + 1;
    return x + row * width;
}

int TMXLayer::atlasIndexForKey(int key) const
{
    // A binary search, correct only while the key list stays sorted.
    auto found = std::lower_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), key);
    if (found == _atlasIndexArray.end() || *found != key)
        return -1;
    return static_cast<int>(found - _atlasIndexArray.begin());
}

Rect TMXLayer::tileRectInPoints(std::uint32_t gid) const
{
    const Rect r = _tileSet->getRectForGID(gid);
    return Rect(r.origin.x / _contentScaleFactor, r.origin.y / _contentScaleFactor, r.size.width / _contentScaleFactor,
                r.size.height / _contentScaleFactor);
}

// Prepares the one sprite that serves as a template for writing quads. It is not a child of the
// layer, so the layer holds its own reference, given back in the destructor. Its content belongs
// to the latest caller only.
void TMXLayer::prepareReusedTile(const Rect& rect)
{
    if (!_reusedTile) {
        _reusedTile = Sprite::createWithTexture(_textureAtlas->getTexture(), rect, false);
        _reusedTile->setBatchNode(this);
        _reusedTile->retain();
        return;
    }
    _reusedTile->setBatchNode(nullptr);
    _reusedTile->setTextureRect(rect, false, rect.size);
    _reusedTile->setBatchNode(this);
}

void TMXLayer::appendTileForGID(std::uint32_t gid, int x, int y)
{
    // Numbers below the first GID do not belong to this tile set, and a cell with flag bits alone
    // has number 0; neither gets a quad.
    if (gid == 0 || (gid & kTMXFlippedMask) < _tileSet->_firstGid)
        return;
    prepareReusedTile(tileRectInPoints(gid));
    setupTileSprite(_reusedTile, Vec2(static_cast<float>(x), static_cast<float>(y)), gid);
    insertQuadFromSprite(_reusedTile, static_cast<ssize_t>(_atlasIndexArray.size()));
    // Appending keeps the list sorted only because setupTiles visits the cells in key order; a
    // tile added later must go through insertTileForGID.
    _atlasIndexArray.push_back(atlasKey(x, y));
}

// Keeps child sprites pointing at their own quads. After an insertion at 3, a child at 3 moves to
// 4; after a removal at 3, a child at 5 moves to 4. Children before the changed place stay as they
// are.
void TMXLayer::shiftChildAtlasIndices(ssize_t from, ssize_t delta)
{
    for (Node* child : _children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getAtlasIndex() >= from)
            sprite->setAtlasIndex(sprite->getAtlasIndex() + delta);
    }
}

void TMXLayer::insertTileForGID(std::uint32_t gid, int x, int y)
{
    if (gid == 0 || (gid & kTMXFlippedMask) < _tileSet->_firstGid)
        return;
    // Refused before anything is touched, so the cell stays empty.
    if (_atlasIndexArray.size() >= static_cast<std::size_t>(TextureAtlas::kMaxCapacity)) {
        log("TMXLayer: layer \"%s\": no room for another tile (at most %zd)", _layerName.c_str(),
            TextureAtlas::kMaxCapacity);
        return;
    }
    prepareReusedTile(tileRectInPoints(gid));
    setupTileSprite(_reusedTile, Vec2(static_cast<float>(x), static_cast<float>(y)), gid);
    const int key = atlasKey(x, y);
    // The place that keeps the keys sorted: with keys 0, 2, 5 and new key 3 the index is 2. The
    // quad and the key go in at the same index, and children from there on move up by one.
    const auto index = static_cast<ssize_t>(std::upper_bound(_atlasIndexArray.begin(), _atlasIndexArray.end(), key) -
                                            _atlasIndexArray.begin());
    insertQuadFromSprite(_reusedTile, index);
    _atlasIndexArray.insert(_atlasIndexArray.begin() + index, key);
    shiftChildAtlasIndices(index, 1);
    _tiles[x + y * static_cast<int>(_layerSize.width)] = gid;
}

void TMXLayer::updateTileForGID(std::uint32_t gid, int x, int y)
{
    const int index = atlasIndexForKey(atlasKey(x, y));
    if (index < 0)
        return;
    prepareReusedTile(tileRectInPoints(gid));
    setupTileSprite(_reusedTile, Vec2(static_cast<float>(x), static_cast<float>(y)), gid);
    // The cell keeps its key, so its quad is overwritten in place and no other index moves.
    // Marking the template dirty makes updateTransform write the quad.
    _reusedTile->setAtlasIndex(index);
    _reusedTile->setDirty(true);
    _reusedTile->updateTransform();
    _tiles[x + y * static_cast<int>(_layerSize.width)] = gid;
}

// --- placing ---------------------------------------------------------------------------

Vec2 TMXLayer::getPositionAt(const Vec2& pos) const
{
    const Vec2 p = tileCornerInPixels(pos);
    return Vec2(p.x / _contentScaleFactor, p.y / _contentScaleFactor);
}

// Automatic Z rises towards the front of the map and stays negative inside the layer. In a 10 x 10
// isometric layer, cell (0, 0) gets -20 and cell (9, 9) gets -2; in the other orientations only
// the row counts, from -10 for row 0 to -1 for row 9.
int TMXLayer::getVertexZForPos(const Vec2& pos) const
{
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    const float W = _layerSize.width, H = _layerSize.height;
    if (_layerOrientation == TMXOrientationIso)
        return static_cast<int>(-(std::floor(W + H) - (pos.x + pos.y)));
    return static_cast<int>(-(H - pos.y));
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, std::uint32_t gid)
{
    placeTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), _opacity, gid);
}

void TMXLayer::placeTileSprite(Sprite* sprite, const Vec2& position, float vertexZ, std::uint8_t opacity,
                               std::uint32_t gid)
{
    // Everything is set anew, flips and rotation included, because the template sprite still
    // carries the state of the tile placed before.
    sprite->setPosition(position);
    sprite->setPositionZ(vertexZ);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);

    if (gid & kTMXTileDiagonalFlag) {
        // A diagonal flip swaps the axes: turn about the centre.
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const Size& size = sprite->getContentSize();
        // With the anchor in the centre, the position must be the centre too. A quarter turn swaps
        // the sides, so height and width change places: a 32 x 64 tile at (0, 0) is centred at
        // (32, 16) and covers 64 x 32 from that corner.
        sprite->setPosition(position.x + size.height / 2, position.y + size.width / 2);
        const std::uint32_t flips = gid & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flips == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flips == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flips == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            // The diagonal flag alone: a turn plus a mirror gives the swap of the axes, which no
            // rotation can do by itself.
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
        return;
    }
    if (gid & kTMXTileHorizontalFlag)
        sprite->setFlippedX(true);
    if (gid & kTMXTileVerticalFlag)
        sprite->setFlippedY(true);
}

// --- tile operations ---------------------------------------------------------------------

bool TMXLayer::usableCell(const Vec2& pos, const char* operation) const
{
    if (_released || !_tiles) {
        log("TMXLayer::%s refused: the layer's map was released", operation);
        return false;
    }
    return isCellInLayer(pos, "TMXLayer", operation);
}

std::uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, std::uint32_t* flags) const
{
    // Cleared before the check, so a refused call also leaves the caller with no flags.
    if (flags)
        *flags = 0;
    if (!usableCell(pos, "getTileGIDAt"))
        return 0;
    // Fractions are cut off: (2.7, 1) reads cell (2, 1).
    const int index = static_cast<int>(pos.x) + static_cast<int>(pos.y) * static_cast<int>(_layerSize.width);
    const std::uint32_t gid = _tiles[index];
    if (flags)
        *flags = gid & kTMXFlippedAll;
    return gid & kTMXFlippedMask;
}

Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    if (!usableCell(pos, "getTileAt"))
        return nullptr;
    const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
    const int z = x + y * static_cast<int>(_layerSize.width);
    const std::uint32_t gid = _tiles[z] & kTMXFlippedMask;
    if (gid == 0)
        return nullptr;
    // The cell index serves as the child's tag, so a second call returns the same sprite.
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(z)))
        return existing;
    const int index = atlasIndexForKey(atlasKey(x, y));
    if (index < 0)
        return nullptr; // the cell has no quad (its tile was left out)
    const Rect rect = tileRectInPoints(gid);
    Sprite* tile = Sprite::createWithTexture(_textureAtlas->getTexture(), rect, false);
    tile->setBatchNode(this);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setOpacity(_opacity);
    // The sprite is attached to the quad the cell already has, so no quad is added and the key
    // list stays as it is.
    addSpriteWithoutQuad(tile, index, z);
    return tile;
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos)
{
    setTileGID(gid, pos, 0);
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos, std::uint32_t flags)
{
    std::uint32_t currentGID = 0;
    if (!startTileChange(*this, pos, gid, flags, "TMXLayer", currentGID))
        return;
    const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
    const std::uint32_t gidAndFlags = gid | flags;
    // Three cases: an empty cell needs a new quad and key, a cell with a child sprite is changed
    // through that sprite, and the rest have their quad rewritten in place.
    if (currentGID == 0) {
        insertTileForGID(gidAndFlags, x, y);
    } else {
        const int z = x + y * static_cast<int>(_layerSize.width);
        if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(z))) {
            const Rect rect = tileRectInPoints(gid);
            sprite->setTextureRect(rect, false, rect.size);
            if (flags != 0)
                setupTileSprite(sprite, pos, gidAndFlags);
            _tiles[z] = gidAndFlags;
        } else {
            updateTileForGID(gidAndFlags, x, y);
        }
    }
}

void TMXLayer::removeTileAt(const Vec2& pos)
{
    if (!usableCell(pos, "removeTileAt"))
        return;
    const int x = static_cast<int>(pos.x), y = static_cast<int>(pos.y);
    const int z = x + y * static_cast<int>(_layerSize.width);
    if ((_tiles[z] & kTMXFlippedMask) == 0)
        return;
    const int index = atlasIndexForKey(atlasKey(x, y));
    _tiles[z] = 0;
    if (index < 0)
        return; // the cell had no quad
    _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    if (auto* sprite = dynamic_cast<Sprite*>(getChildByTag(z))) {
        // Calls the base class directly, because the layer's own removeChild would look up this
        // atlas index in the key list again and empty another cell, as the key is already erased.
        SpriteBatchNode::removeChild(sprite, true);
        return;
    }
    // Without a child sprite there is nothing to remove the quad along with, so it is taken out
    // here and the children behind it move down by one.
    _textureAtlas->removeQuadAtIndex(index);
    shiftChildAtlasIndices(index, -1);
}

void TMXLayer::addChild(Node* /*child*/, int /*zOrder*/, int /*tag*/) {}

void TMXLayer::removeChild(Node* node, bool cleanup)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite || sprite->getParent() != this)
        return;
    // Read before the base class detaches the sprite. The index leads to the key and the key to
    // the cell, which is emptied; after releaseMap that step is skipped and only the sprite goes.
    const ssize_t index = sprite->getAtlasIndex();
    if (!_released && _tiles && index >= 0 && static_cast<std::size_t>(index) < _atlasIndexArray.size()) {
        _tiles[cellOfAtlasKey(_atlasIndexArray[static_cast<std::size_t>(index)])] = 0;
        _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
    }
    SpriteBatchNode::removeChild(sprite, cleanup);
}

// Leaves the atlas alone, so the quads remain. The null pointer keeps the destructor from freeing
// the array again, and shrink_to_fit asks for the memory that clear alone would keep.
void TMXLayer::releaseMap()
{
    delete[] _tiles;
    _tiles = nullptr;
    _atlasIndexArray.clear();
    _atlasIndexArray.shrink_to_fit();
    _released = true;
}

} // namespace e2d
