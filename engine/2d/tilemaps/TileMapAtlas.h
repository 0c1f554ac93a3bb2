#pragma once
// A tile map kept in a TGA image: each pixel of the map image is one cell,
// and its red value names the tile drawn there, counted across the rows of
// the tile image's item grid ("row" runs across, "column" down). Cells with
// red 0 draw nothing and cannot receive a tile later. Quads are in column
// order; the dictionary under "x,y" keys remembers each cell's quad.
// Positions outside the map, maps that do not load and map use after
// releaseMap are refused with a log line. Main thread only.

#include "2d/draw/AtlasNode.h"
#include "base/Value.h"
#include "math/Color3B.h"

namespace e2d {

struct TGAInfo;

class TileMapAtlas : public AtlasNode {
public:
    // Null when either image cannot be loaded or the map has more tiles
    // than an atlas holds.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    ~TileMapAtlas() override;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
    // The cell's red, green and blue.
    Color3B getTileAt(const Vec2& position) const;
    void setTile(const Color3B& tile, const Vec2& position);
    void releaseMap();
    void updateAtlasValues() override;

    const ValueMap& getPositionToAtlasIndex() const { return _posToAtlasIndex; }
    int getItemsToRender() const { return _itemsToRender; }

protected:
    TileMapAtlas() = default;

    // Byte offset of the cell in the map's pixels, or -1 (logged) outside.
    long cellOffset(const Vec2& position, const char* operation) const;
    Color3B pixelAt(long offset) const;
    void updateAtlasValueAt(const Vec2& position, const Color3B& value, int index);

    ValueMap _posToAtlasIndex;
    int _itemsToRender = 0;
    TGAInfo* _TGAInfo = nullptr;
    int _bytesPerPixel = 0;
};

} // namespace e2d
