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

#include "2d/tilemaps/TMXMapNode.h"

#include <cstddef>
#include <string>

namespace e2d {

class TMXLayerInfo;
class TMXMapInfo;

namespace experimental {

class TMXLayer;

class TMXTiledMap : public TMXMapNode {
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

    TMXLayer* getLayer(const std::string& layerName) const;

    // "<FastTMXTiledMap | Tag = %d, Layers = %d" (children; no closing bracket).
    std::string getDescription() const override;

protected:
    TMXTiledMap() = default;

    void buildLayers(TMXMapInfo* mapInfo) override;
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
};

} // namespace experimental
} // namespace e2d
