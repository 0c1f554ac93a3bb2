#pragma once
// What the two layer nodes (TMXLayer, a sprite batch, and
// experimental::TMXLayer, with buffers of its own) hold alike of their
// layer: its name, size in cells, the map's tile size, orientation, stagger
// and hexagon side, its properties, the tile set (retained) and the tile
// array (owned, new[]), and the vertex z the layer's "cc_vertexz" property
// asks for; and what they compute alike from these: where a cell's tile
// goes, the layer's offset and size, the order in which a row's tiles are
// drawn, and the tile set's texture (its colour key applied). A plain base:
// the layer nodes are Nodes through their first base.

#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace e2d {

class GLProgram;
class Texture2D;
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
    // For setTileGID on a hexagonal layer: the diagonal bit, which such maps
    // read as a 60-degree turn that is not drawn, is cleared from flags with
    // a log line naming layerClass.
    void dropHexagonalTurn(std::uint32_t& flags, const char* layerClass) const;
    // The start both layers' setTileGID share: the cell must be usable, the
    // flags are cut to the flip bits (less a hexagonal layer's diagonal bit)
    // and gid to the tile number, a foreign tile is refused, a cell that
    // already holds gid with those flags is left alone, and tile 0 empties
    // the cell. True when the caller still has to place gid | flags;
    // currentGID is then the tile the cell holds.
    template <class Layer>
    static bool startTileChange(Layer& layer, const Vec2& pos, std::uint32_t& gid, std::uint32_t& flags,
                                const char* layerClass, std::uint32_t& currentGID)
    {
        if (!layer.usableCell(pos, "setTileGID"))
            return false;
        flags &= kTMXFlippedAll;
        gid &= kTMXFlippedMask;
        layer.dropHexagonalTurn(flags, layerClass);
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
    // The tile set image's texture from the director's texture cache. With a
    // colour key, the texture made from the image with that colour cleared,
    // cached under a key of its own ("<full path>#trans=rrggbb"). Null when
    // the image does not load, with a log line naming layerClass and the
    // layer; silent for a tile set without an image, which the map's reader
    // reported.
    static Texture2D* loadTilesetTexture(const TMXTilesetInfo* tileset, const char* layerClass,
                                         const std::string& layerName);
    // Takes the map's tile size, orientation, stagger and hexagon side. A
    // staggered map that names neither its stagger axis nor its index is
    // laid out along y with its odd rows pushed right, and keeps a size of
    // whole tiles; one that names either is laid out as a hexagonal map with
    // a side of 0 (rows half a tile high along y, columns half a tile wide
    // along x).
    void takeMapLayout(const TMXMapInfo* mapInfo);
    // Whether every other column is pushed down (hexagonal and staggered
    // maps along x).
    bool staggersColumns() const;
    // The hexagon side the layout uses: 0 on staggered maps.
    float hexSide() const;
    // The bottom-left corner of cell (x, y)'s tile in pixels, the tile set's
    // tile offset included; (0, 0) for an unknown orientation or stagger axis.
    Vec2 tileCornerInPixels(const Vec2& tileCoordinate) const;
    // The layer's position in pixels for its offset in tiles.
    Vec2 layerOffsetInPixels(const Vec2& offsetInTiles) const;
    // That of a staggered layer.
    Vec2 staggeredLayerOffset(const Vec2& offsetInTiles) const;
    // The layer's size in pixels.
    Size layerSizeInPixels() const;
    // Calls visit(column) for the columns in [from, to) in the order a row's
    // tiles are drawn: layers staggered along x (hexagonal or staggered)
    // draw the columns that stay up first (the odd ones for the even stagger
    // index, the even ones for the odd), then those pushed down, which lie
    // in front of them, each half left to right; every other layer draws
    // left to right.
    template <class Visit> void forEachColumn(int from, int to, Visit visit) const
    {
        if (!staggersColumns()) {
            for (int column = from; column < to; ++column)
                visit(column);
            return;
        }
        const int firstParity = _staggerIndex == TMXStaggerIndex_Even ? 1 : 0;
        for (int parity : {firstParity, 1 - firstParity}) {
            const int start = from + ((from % 2 + 2) % 2 != parity ? 1 : 0);
            for (int column = start; column < to; column += 2)
                visit(column);
        }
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
    int _staggerAxis = TMXStaggerAxis_Y;
    int _staggerIndex = TMXStaggerIndex_Even;
    int _hexSideLength = 0;
    bool _staggerStated = false;
    ValueMap _properties;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
};

} // namespace e2d
