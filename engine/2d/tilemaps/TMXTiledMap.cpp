#include "2d/tilemaps/TMXTiledMap.h"

#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/RefMaking.h"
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
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::uint32_t gid = layerInfo->_tiles[i];
            if (gid != 0 && (gid & kTMXFlippedMask) >= tileset->_firstGid)
                return tileset;
        }
    }
    return nullptr;
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    return initAutoreleased(new (std::nothrow) TMXTiledMap(),
                            [&](TMXTiledMap* made) { return made->initWithTMXFile(tmxFile); });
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
    _tmxFile = tmxFile;
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    _tmxFile = tmxString;
    setContentSize(Size::ZERO);
    if (TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath))
        buildWithMapInfo(mapInfo);
    return true;
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return tmxmap::parseLayer<TMXLayer>(layerInfo, mapInfo);
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    _layerCount = tmxmap::buildLayers<TMXLayer>(this, mapInfo, [](TMXLayerInfo*) { return true; });
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const
{
    return tmxmap::layerNamed<TMXLayer>(_children, layerName);
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const
{
    return tmxmap::objectGroupNamed(_objectGroups, groupName);
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const
{
    return tmxmap::valueAt(_properties, propertyName);
}

Value TMXTiledMap::getPropertiesForGID(int gid) const
{
    return tmxmap::valueAt(_tileProperties, gid);
}

std::string TMXTiledMap::getDescription() const
{
    return StringUtils::format("<TMXTiledMap | Tag = %d, Layers = %d", _tag, static_cast<int>(_children.size()));
}

} // namespace e2d
