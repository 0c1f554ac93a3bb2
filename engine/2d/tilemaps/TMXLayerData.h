#pragma once
// What the two layer nodes (TMXLayer, a sprite batch, and
// experimental::TMXLayer, with buffers of its own) hold alike of their
// layer: its name, size in cells, the map's tile size, orientation and
// properties, the tile set (retained) and the tile array (owned, new[]),
// and the vertex z the layer's "cc_vertexz" property asks for. A plain
// base: the layer nodes are Nodes through their first base.

#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace e2d {

class TMXTilesetInfo;

class TMXLayerData {
public:
    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& name) { _layerName = name; }
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    Value getProperty(const std::string& propertyName) const;

protected:
    TMXLayerData() = default;
    ~TMXLayerData();
    TMXLayerData(const TMXLayerData&) = delete;
    TMXLayerData& operator=(const TMXLayerData&) = delete;

    // Reads "cc_vertexz" into the vertex z fields; true when the layer asks
    // for the automatic one, alphaValue then holding its "cc_alpha_func".
    bool readVertexZ(float& alphaValue);
    // Whether the tile number (flag bits ignored) lies past the tile set's
    // last tile.
    bool isPastTileSet(std::uint32_t gid) const;
    // False, with a log line naming layerClass and operation, for a cell
    // outside the layer.
    bool isCellInLayer(const Vec2& pos, const char* layerClass, const char* operation) const;
    // For setTileGID: true, with a log line, for a tile number (flag bits
    // cleared) that is neither 0 nor one of the tile set's.
    bool refusesTile(std::uint32_t gid, const char* layerClass) const;

    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    std::uint32_t* _tiles = nullptr;
    TMXTilesetInfo* _tileSet = nullptr;
    int _layerOrientation = 0;
    ValueMap _properties;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
};

} // namespace e2d
