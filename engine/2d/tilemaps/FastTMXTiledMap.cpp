#include "2d/tilemaps/FastTMXTiledMap.h"

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXLayerInfo.h"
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
    auto* map = new (std::nothrow) TMXTiledMap();
    if (!map)
        return nullptr;
    if (!map->initWithTMXFile(tmxFile)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* map = new (std::nothrow) TMXTiledMap();
    if (!map)
        return nullptr;
    map->initWithXML(tmxString, resourcePath);
    map->autorelease();
    return map;
}

TMXTiledMap::~TMXTiledMap() = default;

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    setContentSize(Size::ZERO);
    if (TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath))
        buildWithMapInfo(mapInfo);
    return true;
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    TMXTilesetInfo* tileset = tmxTilesetForLayer(layerInfo, mapInfo);
    if (!tileset)
        return nullptr;
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (!layer)
        return nullptr;
    layerInfo->_ownTiles = false;
    layer->setupTiles();
    return layer;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    int index = 0;
    std::size_t tiles = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->_visible)
            continue;
        const std::size_t layerTiles = fastTmxTileCount(layerInfo);
        if (layerTiles > s_maxTiles - tiles) {
            log("experimental::TMXTiledMap: layer \"%s\" refused: its %zu tiles take the map past %zu tiles "
                "(%zu in the layers before it)",
                layerInfo->_name.c_str(), layerTiles, s_maxTiles, tiles);
            ++index;
            continue;
        }
        tiles += layerTiles;
        if (TMXLayer* child = parseLayer(layerInfo, mapInfo)) {
            addChild(child, index, index);
            const Size& childSize = child->getContentSize();
            Size size = getContentSize();
            size.width = std::max(size.width, childSize.width);
            size.height = std::max(size.height, childSize.height);
            setContentSize(size);
        }
        ++index;
    }
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    for (Node* child : _children) {
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == layerName)
            return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const
{
    for (TMXObjectGroup* group : _objectGroups)
        if (group && group->getGroupName() == groupName)
            return group;
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const
{
    auto found = _properties.find(propertyName);
    return found != _properties.end() ? found->second : Value();
}

Value TMXTiledMap::getPropertiesForGID(int gid) const
{
    auto found = _tileProperties.find(gid);
    return found != _tileProperties.end() ? found->second : Value();
}

std::string TMXTiledMap::getDescription() const
{
    return StringUtils::format("<FastTMXTiledMap | Tag = %d, Layers = %d", _tag, static_cast<int>(_children.size()));
}

} // namespace experimental
} // namespace e2d
