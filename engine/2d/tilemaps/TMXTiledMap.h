#pragma once
// The node that shows a TMX map: it reads the file with TMXMapInfo and adds
// one TMXLayer child per visible layer (local z and tag = the layer's
// number among the visible layers), and keeps the map's size, orientation,
// object groups and properties for look-up. A visible layer whose cells are
// all empty, or that cannot be shown, gets no node but keeps its number.
// Main thread only.

#include "2d/tilemaps/TMXMapNode.h"

#include <string>

namespace e2d {

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXTiledMap : public TMXMapNode {
public:
    // Null when the file cannot be read or is refused.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Always a map; an empty one when the text is refused.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXLayer* getLayer(const std::string& layerName) const;
    int getLayerNum() const { return _layerCount; }
    const std::string& getResourceFile() const { return _tmxFile; }

    // "<TMXTiledMap | Tag = %d, Layers = %d" (children; no closing bracket).
    std::string getDescription() const override;

protected:
    TMXTiledMap() = default;

    void buildLayers(TMXMapInfo* mapInfo) override;
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    std::string _tmxFile;
    int _layerCount = 0;
};

// The tile set whose first GID is the highest one not above the first
// non-empty cell's tile number, scanning the tile sets last to first; null
// when every cell is empty.
TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

} // namespace e2d
