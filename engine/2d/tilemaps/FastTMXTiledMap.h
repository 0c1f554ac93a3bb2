#pragma once
// The node that shows a TMX map with fast layers (experimental::TMXLayer):
// built like TMXTiledMap, one layer child per visible layer that has tiles,
// local z and tag = the layer's number among the visible layers.
//
// Every tile costs memory in its layer (about 130 bytes: its vertices in the
// GL buffer, its share of the index array, its cell's quad number and GID),
// so a map shows at most getMaxTiles() tiles (non-empty cells) over all its
// layers, kDefaultMaxTiles unless changed: a layer that would take the map
// past it gets no node, with a log line naming it, and later layers are
// counted the same way. Main thread only.

#include "2d/core/Node.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "base/Value.h"
#include "base/Vector.h"

#include <cstddef>
#include <string>

namespace e2d {

class TMXLayerInfo;
class TMXMapInfo;

namespace experimental {

class TMXLayer;

class TMXTiledMap : public Node {
public:
    // Tiles over all layers of one map (about 130 MiB of tiles).
    static constexpr std::size_t kDefaultMaxTiles = 1024u * 1024u;
    // The bound for maps built from now on; 0 restores the default.
    static void setMaxTiles(std::size_t tiles);
    static std::size_t getMaxTiles();

    // Null when the file cannot be read or is refused.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Always a map; an empty one when the text is refused.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXLayer* getLayer(const std::string& layerName) const;
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    Value getProperty(const std::string& propertyName) const;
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

    // "<FastTMXTiledMap | Tag = %d, Layers = %d" (children; no closing bracket).
    std::string getDescription() const override;

protected:
    TMXTiledMap() = default;

    void buildWithMapInfo(TMXMapInfo* mapInfo);
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace experimental
} // namespace e2d
