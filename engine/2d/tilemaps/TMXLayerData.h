#pragma once
// What the two layer nodes (TMXLayer, a sprite batch, and
// experimental::TMXLayer, with buffers of its own) hold alike of their
// layer: its name, size in cells, the map's tile size, orientation and
// properties, the tile set (retained) and the tile array (owned, new[]),
// and the vertex z the layer's "cc_vertexz" property asks for. A plain
// base: the layer nodes are Nodes through their first base.

#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace e2d {

class GLProgram;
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
    // The start both layers' setTileGID share: the cell must be usable, the
    // flags are cut to the flip bits and gid to the tile number, a foreign
    // tile is refused, a cell that already holds gid with those flags is left
    // alone, and tile 0 empties the cell. True when the caller still has to
    // place gid | flags; currentGID is then the tile the cell holds.
    template <class Layer>
    static bool startTileChange(Layer& layer, const Vec2& pos, std::uint32_t& gid, std::uint32_t& flags,
                                const char* layerClass, std::uint32_t& currentGID)
    {
        if (!layer.usableCell(pos, "setTileGID"))
            return false;
        flags &= kTMXFlippedAll;
        gid &= kTMXFlippedMask;
        if (layer.refusesTile(gid, layerClass))
            return false;
        std::uint32_t currentFlags = 0;
        currentGID = layer.getTileGIDAt(pos, &currentFlags);
        if (currentGID == gid && currentFlags == flags)
            return false;
        if (gid == 0) {
            layer.removeTileAt(pos);
            return false;
        }
        return true;
    }
    // The layer's line for getDescription: "<kind | tag = %d, size = %d,%d>"
    // with the map's tile size.
    std::string describe(const char* kind, int tag) const;
    // The alpha-test program for a layer whose "cc_vertexz" property asks for
    // the automatic vertex z, alphaValue then holding its "cc_alpha_func";
    // null otherwise or when the program is missing.
    GLProgram* alphaTestProgram(float& alphaValue);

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
