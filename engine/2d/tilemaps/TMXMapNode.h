#pragma once
// What the two map nodes (TMXTiledMap with its batch layers,
// experimental::TMXTiledMap with its fast layers) keep alike: reading the
// map (from a file or from text), the map's size, orientation, object
// groups and properties, and their look-ups. Each map adds its own layer
// nodes in buildLayers. Main thread only.

#include "2d/core/Node.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "base/Value.h"
#include "base/Vector.h"

#include <string>

namespace e2d {

class TMXMapInfo;

class TMXMapNode : public Node {
public:
    // Reads the file and builds the map; false when it cannot be read or is
    // refused.
    bool initWithTMXFile(const std::string& tmxFile);
    // Builds the map from the text; a refused text leaves the map empty.
    // Always true.
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    Value getProperty(const std::string& propertyName) const;
    // The GID is looked up as given (flag bits included).
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& size) { _mapSize = size; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& size) { _tileSize = size; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

protected:
    TMXMapNode() = default;

    // Takes the map-wide fields, then lets buildLayers add the layer nodes.
    void buildWithMapInfo(TMXMapInfo* mapInfo);
    virtual void buildLayers(TMXMapInfo* mapInfo) = 0;

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace e2d
