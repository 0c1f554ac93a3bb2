#pragma once
// One visible layer of a TMX map as a sprite batch: every non-empty cell is
// one quad of the batch's atlas, cut from the layer's tile set image,
// placed by the map orientation (orthogonal, isometric, hexagonal,
// staggered) and flipped or rotated by the GID's flag bits. A cell becomes a
// child Sprite only when getTileAt asks for it; that sprite then moves the
// cell's quad.
//
// The atlas index array lists, for each quad in atlas order, the atlas key
// of its cell (the cell index x + y * width, except in layers staggered
// along x, hexagonal or staggered, whose columns are visited odd or even
// ones first); it stays sorted.
//
// Outside input is checked: cell coordinates outside the layer, tile
// numbers past the tile set's image and tile use after releaseMap are
// refused with a log line. A batch holds at most TextureAtlas::kMaxCapacity
// quads: a layer with more non-empty cells is refused (the fast layer of
// experimental::TMXTiledMap has no such limit). Main thread only.

#include "2d/sprites/SpriteBatchNode.h"
#include "2d/tilemaps/TMXLayerData.h"
#include "base/Value.h"
#include "math/Size.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;
class Sprite;

class TMXLayer : public SpriteBatchNode, public TMXLayerData {
public:
    // Null when the tile set is missing, its image cannot be loaded, or the
    // layer has more tiles than a batch holds.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    // Takes over the layer info's tile array only when it succeeds.
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Fills the atlas from the tile array; once, after creation.
    void setupTiles();

    // The cell as a child sprite (made on first use), or null for an empty cell.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // The tile number; the flag bits go to *flags when given.
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, std::uint32_t* flags = nullptr) const;
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate, std::uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // The bottom-left corner of the cell's tile in points, the tile set's
    // tile offset included.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    // Frees the tile array and the atlas keys; the tile operations are
    // refused afterwards.
    void releaseMap();
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, std::uint32_t gid);
    // Places a tile sprite with its corner at position and applies the
    // GID's flips: a diagonal flip turns the sprite about its centre.
    static void placeTileSprite(Sprite* sprite, const Vec2& position, float vertexZ, std::uint8_t opacity,
                                std::uint32_t gid);

    std::uint32_t* getTiles() const { return _tiles; }
    // Takes the array (new[], width x height entries); the old one is freed.
    void setTiles(std::uint32_t* tiles);
    const std::vector<int>& getAtlasIndexArray() const { return _atlasIndexArray; }
    int getVertexZForPos(const Vec2& tileCoordinate) const;

    // "<TMXLayer | tag = %d, size = %d,%d>" (the map's tile size).
    std::string getDescription() const override;
    // Tiles enter the layer only through the operations above.
    void addChild(Node* child, int zOrder, int tag) override;
    using SpriteBatchNode::addChild;
    // Empties the child's cell.
    void removeChild(Node* child, bool cleanup) override;
    using SpriteBatchNode::removeChild;

protected:
    friend class e2d::TMXLayerData; // the shared start of setTileGID checks the cell through usableCell

    TMXLayer() = default;

    // Checks the coordinate and that the map was not released; logs why not.
    bool usableCell(const Vec2& tileCoordinate, const char* operation) const;
    int atlasKey(int x, int y) const;
    int cellOfAtlasKey(int key) const;
    // Atlas position of the key, or -1.
    int atlasIndexForKey(int key) const;
    Rect tileRectInPoints(std::uint32_t gid) const;
    void prepareReusedTile(const Rect& rect);
    void appendTileForGID(std::uint32_t gid, int x, int y);
    void insertTileForGID(std::uint32_t gid, int x, int y);
    void updateTileForGID(std::uint32_t gid, int x, int y);
    void shiftChildAtlasIndices(ssize_t from, ssize_t delta);
    void parseInternalProperties();

    std::uint8_t _opacity = 0;
    Sprite* _reusedTile = nullptr;
    std::vector<int> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    bool _released = false;
};

} // namespace e2d
