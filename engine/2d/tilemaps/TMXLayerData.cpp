/*
 * Holds what both kinds of tile layer share: the tile array, a reference to the tile set, the
 * map's layout values, the checks on cells and tile numbers, and the geometry. takeMapLayout
 * copies the layout first; the position, offset and size methods then work from those copies, in
 * pixels with y pointing up, while the map file counts rows downwards. The checks expect a tile
 * set to be present. Tile set images come through the texture cache, and an image with a key
 * colour is rewritten with transparent pixels before it is cached.
 */
#include "2d/tilemaps/TMXLayerData.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "renderer/images/Image.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace e2d {

namespace {

// A row or column is odd when its truncated coordinate leaves 1 divided by 2.
bool tmxIsOdd(float coordinate)
{
    return static_cast<int>(coordinate) % 2 == 1;
}

// Gives up the reference instead of deleting, so that every early return below lets go of the
// image properly.
struct TmxImageReleaser {
    void operator()(Image* image) const { image->release(); }
};
using TmxOwnedImage = std::unique_ptr<Image, TmxImageReleaser>;

// The texture of the image at path with every pixel of the key colour
// made transparent, cached under a key naming the colour. Images that are
// not 8-bit RGB or RGBA keep their pixels, with a log line.
Texture2D* tmxColourKeyedTexture(TextureCache* cache, const std::string& path, const Color3B& key)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(path) : std::string();
    if (fullPath.empty())
        return nullptr;
    // The colour is part of the key: 255, 0, 255 adds "#trans=ff00ff". The same image with another
    // key colour, or with none, therefore has an entry of its own.
    const std::string cacheKey = fullPath + StringUtils::format("#trans=%02x%02x%02x", key.r, key.g, key.b);
    // With no image to build from, this can only return an entry that exists already, which saves
    // decoding the file again.
    if (Texture2D* cached = cache->addImage(nullptr, cacheKey))
        return cached;

    TmxOwnedImage image(new (std::nothrow) Image());
    if (!image || !image->initWithImageFile(fullPath))
        return nullptr;
    const Texture2D::PixelFormat format = image->getRenderFormat();
    // 0 stands for a format whose pixels cannot be compared byte by byte.
    const int channels = format == Texture2D::PixelFormat::RGBA8888 ? 4
                         : format == Texture2D::PixelFormat::RGB888 ? 3
                                                                    : 0;
    const std::size_t pixels =
        static_cast<std::size_t>(image->getWidth()) * static_cast<std::size_t>(image->getHeight());
    // The length check keeps the loop below inside the buffer: a 64 x 64 RGB image must supply at
    // least 12288 bytes.
    if (channels == 0 || image->isCompressed() || image->getNumberOfMipmaps() > 1 ||
        static_cast<std::size_t>(image->getDataLen()) < pixels * static_cast<std::size_t>(channels)) {
        log("TMX: tile set image \"%s\": a colour key applies to 8-bit RGB or RGBA pixels only; the image is drawn "
            "without it",
            path.c_str());
        return cache->addImage(path);
    }
    // The vector starts out as zeros, which is what the skipped pixels rely on.
    std::vector<unsigned char> rgba(pixels * 4);
    const unsigned char* from = image->getData();
    // The source pointer advances in the loop header, so it also moves on when a pixel is skipped.
    for (std::size_t i = 0; i < pixels; ++i, from += channels) {
        unsigned char* to = rgba.data() + i * 4;
        if (from[0] == key.r && from[1] == key.g && from[2] == key.b)
            continue; // stays transparent black
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = channels == 4 ? from[3] : 255;
    }
    TmxOwnedImage keyed(new (std::nothrow) Image());
    // The colours were copied unchanged, so the source's premultiplied state still applies and is
    // passed on.
    if (!keyed || !keyed->initWithRawData(rgba.data(), static_cast<std::int64_t>(rgba.size()), image->getWidth(),
                                          image->getHeight(), 8, image->hasPremultipliedAlpha()))
        return nullptr;
    return cache->addImage(keyed.get(), cacheKey);
}

} // namespace

// Gives back the reference taken in setTileSet and frees the tile array; a null array is fine for
// delete[].
TMXLayerData::~TMXLayerData()
{
    if (_tileSet)
        _tileSet->release();
    delete[] _tiles;
}

void TMXLayerData::setTileSet(TMXTilesetInfo* info)
{
    assignRetained(_tileSet, info);
}

Value TMXLayerData::getProperty(const std::string& propertyName) const
{
    return tmxmap::valueAt(_properties, propertyName);
}

bool TMXLayerData::readVertexZ(float& alphaValue)
{
    return tmxmap::readVertexZProperty(_properties, _useAutomaticVertexZ, _vertexZvalue, alphaValue);
}

std::string TMXLayerData::describe(const char* kind, int tag) const
{
    return StringUtils::format("<%s | tag = %d, size = %d,%d>", kind, tag, static_cast<int>(_mapTileSize.width),
                               static_cast<int>(_mapTileSize.height));
}

// Null means that the properties ask for no alpha test; the vertex Z members have been handed to
// the reader by then in either case.
GLProgram* TMXLayerData::alphaTestProgram(float& alphaValue)
{
    if (!readVertexZ(alphaValue))
        return nullptr;
    return GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest");
}

// Looks only at the upper end. With first GID 101 and 50 tiles, 150 is inside and 151 is past. A
// number below 101 gives false, and testing that first keeps the unsigned subtraction from
// wrapping, so callers deal with low numbers themselves.
bool TMXLayerData::isPastTileSet(std::uint32_t gid) const
{
    const std::uint32_t number = gid & kTMXFlippedMask;
    return number >= _tileSet->_firstGid && number - _tileSet->_firstGid >= _tileSet->getTileCount();
}

bool TMXLayerData::isCellInLayer(const Vec2& pos, const char* layerClass, const char* operation) const
{
    // Compared as floats before callers cut the fraction off, so -0.5 is refused instead of
    // becoming cell 0, and NaN fails every comparison. In a layer 10 wide, 9.5 passes and later
    // becomes column 9.
    if (pos.x >= 0.0f && pos.x < _layerSize.width && pos.y >= 0.0f && pos.y < _layerSize.height)
        return true;
    log("%s::%s refused: (%g, %g) is outside the %g x %g layer", layerClass, operation, pos.x, pos.y, _layerSize.width,
        _layerSize.height);
    return false;
}

bool TMXLayerData::refusesTile(std::uint32_t gid, const char* layerClass) const
{
    // 0 is let through, as it stands for an empty cell. With first GID 101 and 50 tiles, 101 to
    // 150 pass, while 100 and 151 are refused.
    if (gid == 0 || (gid >= _tileSet->_firstGid && !isPastTileSet(gid)))
        return false;
    log("%s::setTileGID refused: tile %u is not in the tile set \"%s\"", layerClass, gid, _tileSet->_name.c_str());
    return true;
}

void TMXLayerData::dropHexagonalTurn(std::uint32_t& flags, const char* layerClass) const
{
    if (_layerOrientation != TMXOrientationHex || !(flags & kTMXTileRotatedHexagonal60Flag))
        return;
    // Cleared in the caller's own variable. On other maps this bit is the diagonal flip, so if it
    // stayed, the tile would be placed with a quarter turn.
    flags &= ~kTMXTileRotatedHexagonal60Flag;
    log("%s::setTileGID: layer \"%s\": on a hexagonal map the flag 0x20000000 is a 60-degree rotation, which is not "
        "applied; the tile is set without it",
        layerClass, _layerName.c_str());
}

Texture2D* TMXLayerData::loadTilesetTexture(const TMXTilesetInfo* tileset, const char* layerClass,
                                            const std::string& layerName)
{
    // A tile set without an image is turned down silently; only an image that fails to load is
    // logged.
    if (tileset->_sourceImage.empty())
        return nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = tileset->_hasTransparentColor
                             ? tmxColourKeyedTexture(cache, tileset->_sourceImage, tileset->_transparentColor)
                             : cache->addImage(tileset->_sourceImage);
    if (!texture)
        log("%s: layer \"%s\": the tile set image \"%s\" cannot be loaded", layerClass, layerName.c_str(),
            tileset->_sourceImage.c_str());
    return texture;
}

void TMXLayerData::takeMapLayout(const TMXMapInfo* mapInfo)
{
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();
    _staggerAxis = mapInfo->getStaggerAxis();
    _staggerIndex = mapInfo->getStaggerIndex();
    _hexSideLength = mapInfo->getHexSideLength();
    _staggerStated = mapInfo->isStaggerStated();
    // A staggered map that does not state its stagger gets pushed odd rows. _staggerStated stays
    // false all the same, and layerSizeInPixels uses that to choose the plain size.
    if (_layerOrientation == TMXOrientationStaggered && !_staggerStated) {
        _staggerAxis = TMXStaggerAxis_Y;
        _staggerIndex = TMXStaggerIndex_Odd;
    }
}

bool TMXLayerData::staggersColumns() const
{
    return (_layerOrientation == TMXOrientationHex || _layerOrientation == TMXOrientationStaggered) &&
           _staggerAxis == TMXStaggerAxis_X;
}

// Zero for all but hexagonal maps, which lets staggered maps share the hexagonal formulas: with
// tiles 32 high, rows advance by 16, against 24 on a hexagonal map with side 16.
float TMXLayerData::hexSide() const
{
    return _layerOrientation == TMXOrientationHex ? static_cast<float>(_hexSideLength) : 0.0f;
}

// Rows are counted from the top, so y is measured back from the layer height. With 32 x 32 tiles
// and 10 rows, orthogonal cell (2, 0) lies at (64, 288). In a 10 x 10 isometric layer of 64 x 32
// tiles, cell (0, 0) lies at (288, 288), the top corner of the diamond.
Vec2 TMXLayerData::tileCornerInPixels(const Vec2& pos) const
{
    const float W = _layerSize.width, H = _layerSize.height;
    const float tw = _mapTileSize.width, th = _mapTileSize.height, h = hexSide();
    Vec2 p;
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        p = Vec2(pos.x * tw, (H - pos.y - 1) * th);
        break;
    case TMXOrientationIso:
        p = Vec2(tw / 2 * (W + pos.x - pos.y - 1), th / 2 * (H * 2 - pos.x - pos.y - 2));
        break;
    case TMXOrientationHex:
    case TMXOrientationStaggered:
        // A staggered map is a hexagonal one whose hexagons have no side.
        if (_staggerAxis == TMXStaggerAxis_Y) {
            // It is the odd rows that move in both cases, right for the odd index and left for the
            // even one. With the even index, layerOffsetInPixels moves the whole layer right by
            // half a tile, so that in effect the even rows are the pushed ones.
            p.x = pos.x * tw;
            if (tmxIsOdd(pos.y))
                p.x += _staggerIndex == TMXStaggerIndex_Odd ? tw / 2 : -tw / 2;
            p.y = (H - pos.y - 1) * (th - (th - h) / 2);
        } else if (_staggerAxis == TMXStaggerAxis_X) {
            p.x = pos.x * (tw - (tw - h) / 2);
            p.y = (H - pos.y - 1) * th;
            // The same for columns, where the odd index pushes down, which is a smaller y here.
            if (tmxIsOdd(pos.x))
                p.y += _staggerIndex == TMXStaggerIndex_Odd ? -th / 2 : th / 2;
        } else {
            return Vec2::ZERO;
        }
        break;
    default:
        return Vec2::ZERO;
    }
    // The tile set's offset counts y down, as the map file does.
    const Vec2& offset = _tileSet ? _tileSet->_tileOffset : Vec2::ZERO;
    return Vec2(p.x + offset.x, p.y - offset.y);
}

// Converts the layer's offset from cells to pixels, with y negated because the file counts it
// downwards. With 32 x 32 orthogonal tiles, (2, 1) becomes (64, -32); with 64 x 32 isometric
// tiles, (1, 0) becomes (32, -16).
Vec2 TMXLayerData::layerOffsetInPixels(const Vec2& offset) const
{
    const float tw = _mapTileSize.width, th = _mapTileSize.height, h = static_cast<float>(_hexSideLength);
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        return Vec2(offset.x * tw, -offset.y * th);
    case TMXOrientationIso:
        return Vec2(tw / 2 * (offset.x - offset.y), th / 2 * (-offset.x - offset.y));
    case TMXOrientationHex:
        if (_staggerAxis == TMXStaggerAxis_Y) {
            const float x = offset.x * tw + (_staggerIndex == TMXStaggerIndex_Even ? std::floor(tw / 2) : 0.0f);
            return Vec2(x, -offset.y * (th - (tw - h) / 2));
        }
        if (_staggerAxis == TMXStaggerAxis_X) {
            const float y = -offset.y * th + (_staggerIndex == TMXStaggerIndex_Odd ? std::floor(th / 2) : 0.0f);
            return Vec2(offset.x * (tw - (tw - h) / 2), y);
        }
        return Vec2::ZERO;
    case TMXOrientationStaggered:
        return staggeredLayerOffset(offset);
    default:
        return Vec2::ZERO;
    }
}

Vec2 TMXLayerData::staggeredLayerOffset(const Vec2& offset) const
{
    // As on hexagonal maps, the layer moves half a tile so that the rows or
    // columns the stagger index names are the ones pushed. On top of that,
    // its cell (0, 0) goes where the map's cell (ox, oy) goes, so an odd
    // number of rows (or columns) moves it as far as the stagger pushes
    // them; a negative count is odd as its positive one is.
    const float tw = _mapTileSize.width, th = _mapTileSize.height;
    const float pushed = _staggerIndex == TMXStaggerIndex_Odd ? 1.0f : -1.0f;
    // The absolute value matters because -3 % 2 is -1 in C++, which would not compare equal to 1.
    auto oddCount = [](float count) { return static_cast<int>(std::floor(std::fabs(count))) % 2 == 1; };
    if (_staggerAxis == TMXStaggerAxis_Y) {
        // With the odd index and 64 x 32 tiles, offset (1, 1) gives x = 64 + 32 = 96 and y = -16,
        // while (1, 2) gives x = 64 and y = -32.
        float x = offset.x * tw + (oddCount(offset.y) ? pushed * tw / 2 : 0.0f);
        if (_staggerIndex == TMXStaggerIndex_Even)
            x += std::floor(tw / 2);
        return Vec2(x, -offset.y * th / 2);
    }
    if (_staggerAxis == TMXStaggerAxis_X) {
        // The push is subtracted because y points up. With the odd index, tiles 32 high and offset
        // (1, 0), the -16 and the +16 added next cancel out to 0.
        float y = -offset.y * th - (oddCount(offset.x) ? pushed * th / 2 : 0.0f);
        if (_staggerIndex == TMXStaggerIndex_Odd)
            y += std::floor(th / 2);
        return Vec2(offset.x * tw / 2, y);
    }
    return Vec2::ZERO;
}

Size TMXLayerData::layerSizeInPixels() const
{
    const int width = static_cast<int>(_layerSize.width), height = static_cast<int>(_layerSize.height);
    Size size(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height);
    // A staggered map counts only if it states its stagger; otherwise its size remains columns
    // times rows of whole tiles.
    const bool hexagonalLayout =
        _layerOrientation == TMXOrientationHex || (_layerOrientation == TMXOrientationStaggered && _staggerStated);
    if (!hexagonalLayout)
        return size;
    // Staggered rows (columns) advance by half a tile plus half the side;
    // the last one reaches a whole tile further, so n of them span
    // n * (t + h) / 2 + (t - h) / 2, whether n is odd or even.
    const float tw = _mapTileSize.width, th = _mapTileSize.height, h = hexSide();
    if (_staggerAxis == TMXStaggerAxis_Y) {
        // Pushed rows stick out by half a tile, hence the extra 0.5. With tiles 32 high, side 16
        // and 10 rows, the height is 10 * 24 + 8 = 248. A layer without rows is given 0, as the
        // formula would leave the final 8.
        size.width = (_layerSize.width + 0.5f) * tw;
        size.height = height > 0 ? static_cast<float>(height) * (th + h) / 2.0f + (th - h) / 2.0f : 0.0f;
    } else {
        size.width = width > 0 ? static_cast<float>(width) * (tw + h) / 2.0f + (tw - h) / 2.0f : 0.0f;
        size.height = (_layerSize.height + 0.5f) * th;
    }
    return size;
}

} // namespace e2d
