/*
 * Builds a TMX map out of TMXLayer children and picks one tile set for a layer. The init methods
 * record their source and pass on to TMXMapNode, which calls back into buildLayers; the tmxmap
 * templates then do the node work for this layer type.
 */
#include "2d/tilemaps/TMXTiledMap.h"

#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <new>

namespace e2d {

TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    const std::size_t cells = layerInfo->getTileCount();
    if (!layerInfo->_tiles || cells == 0)
        return nullptr;
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // Going backwards lets the later set win as soon as one cell reaches its first GID. With sets
    // starting at 1 and 101 and cells 0, 5, 120, the set at 101 is returned because of the 120,
    // although 5 comes first.
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::uint32_t gid = layerInfo->_tiles[i];
            // Zero is an empty cell. The flag bits are masked off because they would otherwise
            // inflate the number past the first GID of later sets.
            if (gid != 0 && (gid & kTMXFlippedMask) >= tileset->_firstGid)
                return tileset;
        }
    }
    return nullptr;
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

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    // Stored before loading, so the name is kept even when the load fails.
    _tmxFile = tmxFile;
    return TMXMapNode::initWithTMXFile(tmxFile);
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    // For a map built from text, getResourceFile therefore returns the text itself.
    _tmxFile = tmxString;
    return TMXMapNode::initWithXML(tmxString, resourcePath);
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return tmxmap::parseLayer<TMXLayer>(layerInfo, mapInfo);
}

void TMXTiledMap::buildLayers(TMXMapInfo* mapInfo)
{
    _layerCount = tmxmap::buildLayers<TMXLayer>(this, mapInfo, [](TMXLayerInfo*) { return true; });
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    return tmxmap::layerNamed<TMXLayer>(_children, layerName);
}

std::string TMXTiledMap::getDescription() const
{
    // Counts every child node, so the figure can differ from getLayerNum.
    return StringUtils::format("<TMXTiledMap | Tag = %d, Layers = %d", _tag, static_cast<int>(_children.size()));
}

} // namespace e2d
