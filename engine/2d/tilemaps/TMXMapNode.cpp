/*
 * Turns a parsed TMX description into the map-wide state of a node and answers look-ups from it.
 * Both init paths zero the content size, parse, and meet in buildWithMapInfo, which copies the
 * fields and then hands the same TMXMapInfo to the derived class's buildLayers. The look-ups read
 * those copies.
 */
#include "2d/tilemaps/TMXMapNode.h"

#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"

namespace e2d {

bool TMXMapNode::initWithTMXFile(const std::string& tmxFile)
{
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXMapNode::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    setContentSize(Size::ZERO);
    // Refused text skips the build, so the map fields stay as they were.
    if (TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath))
        buildWithMapInfo(mapInfo);
    return true;
}

void TMXMapNode::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    // Comes last so that an override already finds the sizes, orientation, groups and properties
    // in place.
    buildLayers(mapInfo);
}

TMXObjectGroup* TMXMapNode::getObjectGroup(const std::string& groupName) const
{
    return tmxmap::objectGroupNamed(_objectGroups, groupName);
}

Value TMXMapNode::getProperty(const std::string& propertyName) const
{
    return tmxmap::valueAt(_properties, propertyName);
}

Value TMXMapNode::getPropertiesForGID(int gid) const
{
    return tmxmap::valueAt(_tileProperties, gid);
}

} // namespace e2d
