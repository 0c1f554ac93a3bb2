#pragma once
// One visible layer of a TMX map for large maps: the tile quads live in the
// layer's own vertex buffer, and each frame only the cells inside the
// camera's view are indexed, grouped by vertex Z and drawn with one
// primitive command per group. Orthogonal, isometric and hexagonal maps are
// laid out as the batch layer (TMXLayer) lays them out, tile for tile and in
// the same drawing order, with the layer's opacity; layers of staggered maps
// are refused with a log line (the batch layer shows them).
//
// Quads are split in blocks of kQuadsPerBlock, each block addressed by its
// own 16-bit indices, so a layer is not limited to 65,536 vertices; a group
// is then drawn as one command per block it touches. Cells outside the
// layer, tile numbers past the tile set and tile use after the tile set
// image failed to load are refused with a log line. Main thread only.

#include "2d/core/Node.h"
#include "2d/tilemaps/TMXLayerData.h"
#include "base/Value.h"
#include "math/Mat4.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/VertexTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2d {

class IndexBuffer;
class Primitive;
class Sprite;
class Texture2D;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;
class VertexBuffer;
class VertexData;

namespace experimental {

class TMXLayer : public Node, public TMXLayerData {
public:
    static constexpr int kQuadsPerBlock = 65536 / 4;

    // Null when the tile set image cannot be loaded or the map is staggered.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void setupTiles();

    Sprite* getTileAt(const Vec2& tileCoordinate);
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, std::uint32_t* flags = nullptr) const;
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(std::uint32_t gid, const Vec2& tileCoordinate, std::uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, std::uint32_t gid);

    const Mat4& getTileToNodeTransform() const { return _tileToNodeTransform; }
    int getVertexZForPos(const Vec2& tileCoordinate) const;
    // Quads drawn by the last draw (the visible cells).
    int getVisibleQuadCount() const { return _visibleQuads; }

    // "<FastTMXLayer | tag = %d, size = %d,%d>" (the map's tile size).
    std::string getDescription() const override;
    void removeChild(Node* child, bool cleanup) override;
    using Node::removeChild;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // A new opacity rebuilds the quads.
    void updateColor() override;

protected:
    friend class e2d::TMXLayerData; // the shared start of setTileGID checks the cell through usableCell

    TMXLayer() = default;

    // A group of quads drawn together: vertex Z, then block.
    using GroupKey = std::pair<int, int>;

    bool usableCell(const Vec2& tileCoordinate, const char* operation) const;
    void parseInternalProperties();
    void updateTotalQuads();
    void makeTileToNodeTransform();
    void writeQuad(int quad, int x, int y, std::uint32_t gid, const Size& tileSize, const Size& imageSize,
                   const Color4B& colour);
    bool uploadVertices();
    void updateVisibleTiles(const Rect& culledRect);
    void uploadIndices();
    void updatePrimitives();
    void releaseBuffers();

    Texture2D* _texture = nullptr;
    // Cells turned into child sprites: cell index -> (sprite, tile number).
    std::map<int, std::pair<Sprite*, std::uint32_t>> _spriteContainer;
    Mat4 _tileToNodeTransform;
    bool _quadsDirty = true;
    std::uint8_t _quadOpacity = 255; // the opacity the quads were built with
    std::vector<int> _tileToQuadIndex;
    // The quads while they are built and uploaded; empty after.
    std::vector<V3F_C4B_T2F_Quad> _totalQuads;
    int _quadCount = 0;
    std::vector<unsigned short> _indices;
    std::map<GroupKey, int> _indicesVertexZOffsets;
    std::map<GroupKey, int> _indicesVertexZNumber;
    std::vector<PrimitiveCommand> _renderCommands;
    bool _dirty = true;
    int _visibleQuads = 0;
    VertexBuffer* _vertexBuffer = nullptr;
    int _vertexBufferQuads = 0;
    std::vector<VertexData*> _vertexData; // one per block
    IndexBuffer* _indexBuffer = nullptr;
    int _indexBufferIndices = 0;
    std::map<GroupKey, Primitive*> _primitives;
};

} // namespace experimental
} // namespace e2d
