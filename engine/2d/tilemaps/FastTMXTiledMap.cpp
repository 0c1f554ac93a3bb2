/*
 * Builds a map node out of fast layers and keeps the tiles of one map within a bound shared by all
 * maps. The templates in tmxmap do the loading and layer making; buildLayers hands them a check
 * that answers, for a layer, whether it may be built. The bound is read while a map is being
 * built, so changing it leaves finished maps as they are.
 */
#include "2d/tilemaps/FastTMXTiledMap.h"

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/Log.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <new>

namespace e2d {
namespace experimental {

namespace {

std::size_t s_maxTiles = TMXTiledMap::kDefaultMaxTiles;

// Non-empty cells of the layer.
std::size_t fastTmxTileCount(const TMXLayerInfo* layerInfo)
{
    if (!layerInfo->_tiles)
        return 0;
    const std::size_t cells = layerInfo->getTileCount();
    // A cell holding nothing but flag bits is not 0, so it counts as a tile here.
    return cells - static_cast<std::size_t>(std::count(layerInfo->_tiles, layerInfo->_tiles + cells, 0u));
}

} // namespace

void TMXTiledMap::setMaxTiles(std::size_t tiles)
{
    s_maxTiles = tiles == 0 ? kDefaultMaxTiles : tiles;
}

std::size_t TMXTiledMap::getMaxTiles()
{
    return s_maxTiles;
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    return tmxmap::initFromFile(new (std::nothrow) TMXTiledMap(), tmxFile);
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    return tmxmap::initFromXML(new (std::nothrow) TMXTiledMap(), tmxString, resourcePath);
}

TMXTiledMap::~TMXTiledMap() = default;

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return tmxmap::parseLayer<TMXLayer>(layerInfo, mapInfo);
}

void TMXTiledMap::buildLayers(TMXMapInfo* mapInfo)
{
    std::size_t tiles = 0;
    tmxmap::buildLayers<TMXLayer>(this, mapInfo, [&tiles](TMXLayerInfo* layerInfo) {
        const std::size_t layerTiles = fastTmxTileCount(layerInfo);
        // The running total grows only by amounts that fit, so this subtraction does not wrap,
        // whereas a sum could. With a bound of 100 and layers of 60, 50 and 30 tiles, the second
        // is refused (50 > 40) and the third still fits (30 <= 40), for 90 in all.
        if (layerTiles > s_maxTiles - tiles) {
            log("experimental::TMXTiledMap: layer \"%s\" refused: its %zu tiles take the map past %zu tiles "
                "(%zu in the layers before it)",
                layerInfo->_name.c_str(), layerTiles, s_maxTiles, tiles);
            return false;
        }
        tiles += layerTiles;
        return true;
    });
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    return tmxmap::layerNamed<TMXLayer>(_children, layerName);
}

std::string TMXTiledMap::getDescription() const
{
    return StringUtils::format("<FastTMXTiledMap | Tag = %d, Layers = %d", _tag, static_cast<int>(_children.size()));
}

} // namespace experimental
} // namespace e2d
