/*
 * Draws a tile map whose cells are the pixels of a TGA image, the first byte of a pixel being the
 * tile number and 0 meaning no tile. Loading counts the filled cells, sizes the atlas for them,
 * then writes one quad per filled cell and records its index under an "x,y" key. setTile later
 * uses that key to rewrite a single quad in place. The image stays in memory as the map's data, so
 * reading and changing tiles work only until releaseMap.
 */
#include "2d/tilemaps/TileMapAtlas.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/images/TGALoader.h"

#include <new>
#include <sstream>

namespace e2d {

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    return initAutoreleased(new (std::nothrow) TileMapAtlas(), [&](TileMapAtlas* made) {
        return made->initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    });
}

TileMapAtlas::~TileMapAtlas()
{
    releaseMap();
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight)
{
    // A repeated init frees the earlier image before its pointer is overwritten.
    releaseMap();
    TGAInfo* info = loadTGAFromFile(FileUtils::getInstance()->fullPathForFilename(mapFile));
    // Depths must be whole bytes because cells are addressed by byte offset. A refused image is
    // destroyed here, as nothing else owns it yet.
    if (!info || info->status != TGA_OK || !info->imageData || info->width <= 0 || info->height <= 0 ||
        info->pixelDepth < 8 || info->pixelDepth % 8 != 0) {
        log("TileMapAtlas: map image \"%s\" refused: it is not a readable TGA image", mapFile.c_str());
        if (info)
            destroyTGAImage(info);
        return false;
    }
    // From here the node owns the image, so the destructor frees it even if the atlas set-up below
    // fails.
    _TGAInfo = info;
    _bytesPerPixel = info->pixelDepth / 8;

    // Counted before the atlas is set up, because the number of filled cells is passed to it as
    // the number of quads.
    _itemsToRender = 0;
    const long cells = static_cast<long>(info->width) * info->height;
    for (long i = 0; i < cells; ++i)
        if (info->imageData[i * _bytesPerPixel] != 0)
            ++_itemsToRender;
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, _itemsToRender))
        return false;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(info->width * _itemWidth), static_cast<float>(info->height * _itemHeight)));
    return true;
}

void TileMapAtlas::releaseMap()
{
    if (_TGAInfo)
        destroyTGAImage(_TGAInfo);
    // Cleared so that a second call does nothing and cellOffset can tell that the map is gone.
    _TGAInfo = nullptr;
}

long TileMapAtlas::cellOffset(const Vec2& position, const char* operation) const
{
    if (!_TGAInfo) {
        log("TileMapAtlas::%s refused: the map was released", operation);
        return -1;
    }
    const float index = position.x + position.y * static_cast<float>(_TGAInfo->width);
    // The negated test also refuses NaN coordinates.
    if (!(position.x >= 0.0f && position.x < _TGAInfo->width && position.y >= 0.0f && position.y < _TGAInfo->height)) {
        log("TileMapAtlas::%s refused: (%g, %g) is outside the %d x %d map", operation, position.x, position.y,
            _TGAInfo->width, _TGAInfo->height);
        return -1;
    }
    // In a map 10 wide with 3 bytes per pixel, (3, 2) is cell 23 and starts at byte 69. Callers
    // take a negative result as a refusal.
    return static_cast<long>(index) * _bytesPerPixel;
}

Color3B TileMapAtlas::pixelAt(long offset) const
{
    // Grey maps give one value for all three channels.
    const unsigned char* p = _TGAInfo->imageData + offset;
    // Maps of one or two bytes per pixel use the first byte alone.
    return _bytesPerPixel >= 3 ? Color3B(p[0], p[1], p[2]) : Color3B(p[0], p[0], p[0]);
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const
{
    const long offset = cellOffset(position, "getTileAt");
    return offset < 0 ? Color3B(0, 0, 0) : pixelAt(offset);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position)
{
    const long offset = cellOffset(position, "setTile");
    if (offset < 0)
        return;
    unsigned char* p = _TGAInfo->imageData + offset;
    // Quads are handed out only to cells filled at load time, so this call can change a tile but
    // not add one.
    if (p[0] == 0)
        return; // a cell without a tile has no quad
    p[0] = tile.r;
    if (_bytesPerPixel >= 3) {
        p[1] = tile.g;
        p[2] = tile.b;
    }
    std::ostringstream key;
    // Whole coordinates print without decimals, so (3, 2) gives "3,2", the same key that
    // updateAtlasValues stored.
    key << position.x << "," << position.y;
    const Value& index = _posToAtlasIndex[key.str()];
    // The pixel is read back after the write, so a grey map passes on its single value in all
    // three channels.
    updateAtlasValueAt(position, pixelAt(offset), index.asInt());
}

void TileMapAtlas::updateAtlasValues()
{
    if (!_TGAInfo)
        return;
    int total = 0;
    // Indices run up each x before moving to the next: in a full 2 x 2 map, (0, 1) gets quad 1 and
    // (1, 0) gets quad 2. Empty cells use up no index.
    for (int x = 0; x < _TGAInfo->width; ++x) {
        for (int y = 0; y < _TGAInfo->height; ++y) {
            if (total >= _itemsToRender)
                return;
            const long offset = (static_cast<long>(x) + static_cast<long>(y) * _TGAInfo->width) * _bytesPerPixel;
            const Color3B value = pixelAt(offset);
            if (value.r == 0)
                continue;
            updateAtlasValueAt(Vec2(static_cast<float>(x), static_cast<float>(y)), value, total);
            _posToAtlasIndex[std::to_string(x) + "," + std::to_string(y)] = Value(total);
            ++total;
        }
    }
}

void TileMapAtlas::updateAtlasValueAt(const Vec2& position, const Color3B& value, int index)
{
    if (index < 0 || index >= _textureAtlas->getCapacity())
        return;
    // Here row is the tile's place across the texture and column its line downwards. With 16 items
    // per row, tile 18 gives row 2 and column 1.
    const int row = _itemsPerRow == 0 ? value.r : value.r % _itemsPerRow;
    const int column = _itemsPerRow == 0 ? 0 : value.r / _itemsPerRow;

    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = texture->getContentSizeInPixels().width;
    const float textureHigh = texture->getContentSizeInPixels().height;
    // Item sizes are scaled to pixels because the texture size is in pixels too. At scale 1, an
    // item 16 wide in row 2 of a 256 wide texture spans 0.125 to 0.1875.
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float itemWidthInPixels = static_cast<float>(_itemWidth) * scale;
    const float itemHeightInPixels = static_cast<float>(_itemHeight) * scale;
    const float left = row * itemWidthInPixels / textureWide;
    const float right = left + itemWidthInPixels / textureWide;
    const float top = column * itemHeightInPixels / textureHigh;
    const float bottom = top + itemHeightInPixels / textureHigh;

    // Vertices use the unscaled item size, matching the content size set at load; y = 0 is the
    // bottom line of the node.
    const float x = static_cast<float>(static_cast<int>(position.x) * _itemWidth);
    const float y = static_cast<float>(static_cast<int>(position.y) * _itemHeight);
    const float w = static_cast<float>(_itemWidth), h = static_cast<float>(_itemHeight);
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[index];
    quad.bl.vertices = Vec3(x, y, 0.0f);
    quad.br.vertices = Vec3(x + w, y, 0.0f);
    quad.tl.vertices = Vec3(x, y + h, 0.0f);
    quad.tr.vertices = Vec3(x + w, y + h, 0.0f);
    // Texture coordinates grow downwards while vertices grow upwards, so the top corners take the
    // smaller value.
    quad.tl.texCoords = Tex2F(left, top);
    quad.tr.texCoords = Tex2F(right, top);
    quad.bl.texCoords = Tex2F(left, bottom);
    quad.br.texCoords = Tex2F(right, bottom);
    const Color3B& color = getDisplayedColor();
    const Color4B vertexColor(color.r, color.g, color.b, getDisplayedOpacity());
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = vertexColor;

    _textureAtlas->setDirty(true);
    const ssize_t total = _textureAtlas->getTotalQuads();
    // Raises the total just far enough to include this quad; rewriting an existing one leaves it
    // alone. Index 4 with a total of 4 adds one.
    if (index + 1 > total)
        _textureAtlas->increaseTotalQuadsWith(index + 1 - total);
}

} // namespace e2d
