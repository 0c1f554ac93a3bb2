/*
 * Draws a tile layer from one vertex buffer instead of a sprite per tile. A change to a cell or to
 * the opacity only sets dirty flags; the next draw rebuilds the quads whole, then writes indices
 * for the cells in view and submits a command per group of quads. A group is a pair of vertex Z
 * and block, and its offset into the index array is shared by the counting, index and primitive
 * steps, which must run in that order. A cell lives either in the tile array, drawn as a quad, or
 * in a child sprite once someone asked for its tile, and the tile operations look in both places.
 * The tile set's image size, which setupTiles records, has to be known before quads are built.
 */
#include "2d/tilemaps/FastTMXLayer.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "math/AffineTransform.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexBuffer.h"
#include "renderer/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace e2d {
namespace experimental {

namespace {

float fastTmxContentScale()
{
    return Director::getInstance()->getContentScaleFactor();
}

// Three position floats take 12 bytes, four colour bytes 4 and two texture floats 8. This must
// equal the size of V3F_C4B_T2F, since uploadVertices copies those structs as they are and places
// the colour at offset 12 and the texture coordinates at 16.
constexpr int kFastTmxBytesPerVertex = 24;

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    return initAutoreleased(new (std::nothrow) TMXLayer(),
                            [&](TMXLayer* made) { return made->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo); });
}

TMXLayer::~TMXLayer()
{
    releaseBuffers();
    if (_texture)
        _texture->release();
}

// Primitives go first because they refer to the index buffer and the vertex data. The capacities
// return to zero with the pointers, so the next uploadVertices and uploadIndices create everything
// anew; uploadVertices relies on this when the quads outgrow the buffer.
void TMXLayer::releaseBuffers()
{
    for (auto& entry : _primitives)
        entry.second->release();
    _primitives.clear();
    for (VertexData* data : _vertexData)
        data->release();
    _vertexData.clear();
    if (_vertexBuffer)
        _vertexBuffer->release();
    _vertexBuffer = nullptr;
    _vertexBufferQuads = 0;
    if (_indexBuffer)
        _indexBuffer->release();
    _indexBuffer = nullptr;
    _indexBufferIndices = 0;
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    if (!tilesetInfo || !layerInfo || !mapInfo || !layerInfo->_tiles)
        return false;
    if (mapInfo->getOrientation() == TMXOrientationStaggered) {
        log("experimental::TMXLayer: layer \"%s\" refused: the fast map does not lay out staggered maps (TMXTiledMap "
            "does)",
            layerInfo->_name.c_str());
        return false;
    }
    Texture2D* texture = loadTilesetTexture(tilesetInfo, "experimental::TMXLayer", layerInfo->_name);
    if (!texture)
        return false;
    _texture = texture;
    _texture->retain();

    // The layer size, tile set and map layout have to be in place before makeTileToNodeTransform
    // further down, which computes the matrix from them.
    _layerName = layerInfo->_name;
    _layerSize = layerInfo->_layerSize;
    _tiles = layerInfo->_tiles;
    _quadsDirty = true;
    setOpacity(layerInfo->_opacity);
    setProperties(layerInfo->getProperties());
    setTileSet(tilesetInfo);
    takeMapLayout(mapInfo);

    const float scale = fastTmxContentScale();
    const Vec2 position = layerOffsetInPixels(layerInfo->_offset);
    setPosition(position.x / scale, position.y / scale);
    const Size size = layerSizeInPixels();
    setContentSize(Size(size.width / scale, size.height / scale));
    makeTileToNodeTransform();

    setGLProgram(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

// Builds the matrix from cell coordinates to the lower left corner of the cell in node units.
// Indices 0 and 1 are the step for one column, 4 and 5 the step for one row, 12 and 13 the
// position of cell (0, 0). updateVisibleTiles uses its inverse, so the two directions cannot drift
// apart.
void TMXLayer::makeTileToNodeTransform()
{
    const float scale = fastTmxContentScale();
    const float tw = _mapTileSize.width, th = _mapTileSize.height, hex = static_cast<float>(_hexSideLength);
    const float w = tw / scale, h = th / scale, W = _layerSize.width, H = _layerSize.height;
    _tileToNodeTransform = Mat4::IDENTITY;
    float* m = _tileToNodeTransform.m;
    if (_layerOrientation == TMXOrientationOrtho) {
        // Row 0 is the top row while node y grows upwards, hence the negative step. With 32-unit
        // cells and 10 rows, cell (2, 0) lands at (64, 288) and row 9 at y 0.
        m[0] = w;
        m[5] = -h;
        m[13] = h * (H - 1);
    } else if (_layerOrientation == TMXOrientationIso) {
        // A column steps right and down by half a cell, a row left and down. For 10 by 10 cells of
        // 64 by 32, cell (0, 0) is at (288, 288), (1, 0) at (320, 272) and (9, 9) at (288, 0).
        m[0] = w / 2;
        m[4] = -w / 2;
        m[12] = w * (W - 1) / 2;
        m[1] = -h / 2;
        m[5] = -h / 2;
        m[13] = h * (H - 1);
    } else if (_layerOrientation == TMXOrientationHex) {
        // The grid of the cells before the stagger moves every other row or
        // column by half a tile (getPositionAt places them exactly); it
        // bounds the cells in view.
        const float stepX = _staggerAxis == TMXStaggerAxis_X ? (tw - (tw - hex) / 2) / scale : w;
        // Staggered rows interlock, so they are closer together than a tile is tall: a height of
        // 32 with a side of 16 gives a step of 32 - 8 = 24.
        const float stepY = _staggerAxis == TMXStaggerAxis_Y ? (th - (th - hex) / 2) / scale : h;
        m[0] = stepX;
        m[5] = -stepY;
        m[13] = stepY * (H - 1);
    } else {
        // Any other orientation keeps the identity matrix, without the tile set's offset.
        return;
    }
    const Vec2& offset = _tileSet ? _tileSet->_tileOffset : Vec2::ZERO;
    // The y offset is subtracted because it counts downwards, as the map's rows do, while node y
    // counts upwards.
    m[12] += offset.x / scale;
    m[13] -= offset.y / scale;
}

// Compares with the opacity that updateTotalQuads last wrote into the vertices, so an update that
// leaves it unchanged costs no rebuild.
void TMXLayer::updateColor()
{
    // The tiles carry the layer's opacity in their vertex colours.
    if (getDisplayedOpacity() != _quadOpacity)
        _quadsDirty = _dirty = true;
}

std::string TMXLayer::getDescription() const
{
    return describe("FastTMXLayer", _tag);
}

// Without an alpha test program the one set at init stays. The uniform is written after the
// program is set, so that it goes to the state belonging to the new program.
void TMXLayer::parseInternalProperties()
{
    float alphaValue = 0.0f;
    GLProgram* program = alphaTestProgram(alphaValue);
    if (!program)
        return;
    setGLProgram(program);
    getGLProgramState()->setUniformFloat(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE, alphaValue);
}

void TMXLayer::setupTiles()
{
    // Taken from the loaded texture, in pixels, because updateTotalQuads divides pixel rectangles
    // by it to get texture coordinates. It is written into the tile set object itself, so other
    // holders of that object see it too.
    _tileSet->_imageSize = _texture->getContentSizeInPixels();
    // Nearest sampling keeps the colours of neighbouring tiles in the image from bleeding in at a
    // tile's edges. The setting belongs to the texture, so it also affects anything else drawn
    // with it.
    _texture->setAliasTexParameters();
    parseInternalProperties();
}

// With automatic Z, cells lower on the screen get higher values and so lie in front. In an
// orthogonal layer of 10 rows, row 0 gets -10 and row 9 gets -1; in a 10 by 10 isometric one, cell
// (0, 0) gets -20 and (9, 9) gets -2. The number of distinct values also decides how many groups,
// and so draw commands, the layer needs.
int TMXLayer::getVertexZForPos(const Vec2& pos) const
{
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    const float W = _layerSize.width, H = _layerSize.height;
    if (_layerOrientation == TMXOrientationOrtho)
        return static_cast<int>(-(H - pos.y));
    if (_layerOrientation == TMXOrientationIso)
        return static_cast<int>(-(std::floor(W + H) - (pos.x + pos.y)));
    return 0;
}

// Hexagonal cells bypass the matrix, because a linear transform cannot shift every other row or
// column by half a tile.
Vec2 TMXLayer::getPositionAt(const Vec2& pos) const
{
    if (_layerOrientation == TMXOrientationHex) {
        const float scale = fastTmxContentScale();
        const Vec2 corner = tileCornerInPixels(pos);
        return Vec2(corner.x / scale, corner.y / scale);
    }
    Vec3 p(pos.x, pos.y, 0.0f);
    _tileToNodeTransform.transformPoint(&p);
    return Vec2(p.x, p.y);
}

// --- quads ----------------------------------------------------------------------------

void TMXLayer::writeQuad(int quad, int x, int y, std::uint32_t gid, const Size& tileSize, const Size& imageSize,
                         const Color4B& colour)
{
    const Vec2 origin = getPositionAt(Vec2(static_cast<float>(x), static_cast<float>(y)));
    const float z = static_cast<float>(getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y))));
    const bool diagonal = (gid & kTMXTileDiagonalFlag) != 0;
    const bool flipX = (gid & kTMXTileHorizontalFlag) != 0;
    const bool flipY = (gid & kTMXTileVerticalFlag) != 0;
    // A diagonal flip exchanges the axes, so a tile of 16 by 32 covers 32 by 16.
    const float w = diagonal ? tileSize.height : tileSize.width;
    const float h = diagonal ? tileSize.width : tileSize.height;
    // Flips swap the corner positions and leave the texture coordinates alone. Unflipped, xa is
    // the left edge, xb the right, ya the top and yb the bottom.
    const float xa = flipX ? origin.x + w : origin.x, xb = flipX ? origin.x : origin.x + w;
    const float ya = flipY ? origin.y : origin.y + h, yb = flipY ? origin.y + h : origin.y;

    const Rect r = _tileSet->getRectForGID(gid);
    // Texture coordinates are fractions of the image: a 32-pixel tile at x 64 in an image 256 wide
    // runs from 0.25 to 0.375.
    const float left = r.origin.x / imageSize.width, top = r.origin.y / imageSize.height;
    const float right = left + r.size.width / imageSize.width, bottom = top + r.size.height / imageSize.height;

    // The four vertices are addressed as an array in memory order: unflipped, 0 is bottom left, 1
    // top left, 2 bottom right and 3 top right on the screen. The triangles written by
    // updateVisibleTiles depend on this order.
    V3F_C4B_T2F* v = &_totalQuads[static_cast<std::size_t>(quad)].tl;
    // Transposes the picture: its top left corner stays, and its top edge runs down the left side.
    // The flips act on the result, so diagonal with horizontal gives a quarter turn clockwise.
    if (diagonal) {
        v[0].vertices = Vec3(xb, ya, z);
        v[1].vertices = Vec3(xa, ya, z);
        v[2].vertices = Vec3(xb, yb, z);
        v[3].vertices = Vec3(xa, yb, z);
    } else {
        v[0].vertices = Vec3(xa, yb, z);
        v[1].vertices = Vec3(xa, ya, z);
        v[2].vertices = Vec3(xb, yb, z);
        v[3].vertices = Vec3(xb, ya, z);
    }
    v[0].texCoords = Tex2F(left, bottom);
    v[1].texCoords = Tex2F(left, top);
    v[2].texCoords = Tex2F(right, bottom);
    v[3].texCoords = Tex2F(right, top);
    for (int i = 0; i < 4; ++i)
        v[i].colors = colour;
}

// Turns the whole tile array into quads in two passes, one to size the arrays and one to fill
// them. Both must use the same drawable test, or the quad numbers would run past the arrays.
void TMXLayer::updateTotalQuads()
{
    if (!_quadsDirty || !_tiles)
        return;
    const float scale = fastTmxContentScale();
    // Quads have the size of the tile set's tiles, not of the map's cells, so larger tiles overlap
    // their neighbours.
    const Size tileSize = _tileSet->_tileSize * (1.0f / scale);
    const Size imageSize = _tileSet->_imageSize;
    const int W = static_cast<int>(_layerSize.width), H = static_cast<int>(_layerSize.height);
    const std::size_t cells = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);

    // The flip bits are masked off before the number is compared. Numbers below the tile set's
    // first are skipped silently, while those beyond its end are counted for the log line.
    auto drawable = [this](std::uint32_t gid) {
        const std::uint32_t number = gid & kTMXFlippedMask;
        return number != 0 && number >= _tileSet->_firstGid && !isPastTileSet(gid);
    };
    std::size_t count = 0, pastTileSet = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        if (drawable(_tiles[i]))
            ++count;
        else if ((_tiles[i] & kTMXFlippedMask) >= _tileSet->_firstGid && _tiles[i] != 0)
            ++pastTileSet;
    }
    if (pastTileSet > 0)
        log("experimental::TMXLayer: layer \"%s\": %zu tiles name numbers past the tile set \"%s\" (%u tiles); "
            "they are left out",
            _layerName.c_str(), pastTileSet, _tileSet->_name.c_str(), _tileSet->getTileCount());

    // The layer's opacity as a batch layer's tile sprites carry it.
    _quadOpacity = getDisplayedOpacity();
    Color4B colour(255, 255, 255, _quadOpacity);
    // Premultiplied blending adds the source colour unscaled, so the opacity has to be in the
    // colour channels as well as in alpha; otherwise a fading layer would brighten what lies
    // behind it.
    if (_texture->hasPremultipliedAlpha()) {
        const double factor = _quadOpacity / 255.0;
        colour.r = colour.g = colour.b = static_cast<std::uint8_t>(colour.r * factor);
    }

    // -1 marks a cell without a quad, which updateVisibleTiles skips.
    _tileToQuadIndex.assign(cells, -1);
    _totalQuads.assign(count, V3F_C4B_T2F_Quad());
    _indices.assign(count * 6, 0);
    _indicesVertexZOffsets.clear();
    // Quads are numbered in drawing order, so that the blocks split it.
    int quad = 0;
    for (int y = 0; y < H; ++y) {
        forEachColumn(0, W, [&](int x) {
            const std::size_t cell = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * W;
            const std::uint32_t gid = _tiles[cell];
            if (!drawable(gid))
                return;
            _tileToQuadIndex[cell] = quad;
            const int z = getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y)));
            // A group is limited to one Z and one block, because a primitive uses a single vertex
            // data object, whose 16-bit indices count from the start of its block.
            ++_indicesVertexZOffsets[GroupKey(z, quad / kQuadsPerBlock)];
            writeQuad(quad, x, y, gid, tileSize, imageSize, colour);
            ++quad;
        });
    }
    // Counts become offsets (in quads) into the index array, groups in
    // ascending vertex Z, then block.
    int offset = 0;
    // Groups of 3, 5 and 2 quads get the offsets 0, 3 and 8. Each thus owns a slice of the index
    // array with room for all of its quads, however many are in view.
    for (auto& group : _indicesVertexZOffsets) {
        const int quads = group.second;
        group.second = offset;
        offset += quads;
    }
    uploadVertices();
    // The GL buffer holds the quads from now on; they are rebuilt whole
    // when a cell changes.
    _quadCount = static_cast<int>(_totalQuads.size());
    // Swapping with an empty vector gives the memory back, which clear alone would not do.
    std::vector<V3F_C4B_T2F_Quad>().swap(_totalQuads);
    _quadsDirty = false;
    // The quad numbers and group offsets are new, so the draw that called this must also write the
    // indices again.
    _dirty = true;
}

bool TMXLayer::uploadVertices()
{
    GL::bindVAO(0);
    const int quads = static_cast<int>(_totalQuads.size());
    if (quads == 0)
        return true;
    // The buffer only grows; fewer quads reuse it. Growing discards the index buffer and
    // primitives too, since the primitives refer to the vertex data being replaced.
    if (!_vertexBuffer || quads > _vertexBufferQuads) {
        releaseBuffers();
        _vertexBuffer = VertexBuffer::create(kFastTmxBytesPerVertex, quads * 4, GL_STATIC_DRAW);
        // releaseBuffers has already cleared the pointer and the capacity, so draw returns early
        // and a later rebuild tries again.
        if (!_vertexBuffer)
            return false;
        _vertexBuffer->retain();
        _vertexBufferQuads = quads;
        // Rounds up, so a single quad beyond a full block opens another block.
        const int blocks = (quads + kQuadsPerBlock - 1) / kQuadsPerBlock;
        for (int block = 0; block < blocks; ++block) {
            // Each block's streams start at its first vertex, so its 16-bit
            // indices count from there.
            const int base = block * kQuadsPerBlock * 4 * kFastTmxBytesPerVertex;
            VertexData* data = VertexData::create();
            data->setStream(_vertexBuffer,
                            VertexStreamAttribute{false, base, GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3});
            data->setStream(_vertexBuffer, VertexStreamAttribute{true, base + 12, GLProgram::VERTEX_ATTRIB_COLOR,
                                                                 GL_UNSIGNED_BYTE, 4});
            data->setStream(_vertexBuffer,
                            VertexStreamAttribute{false, base + 16, GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_FLOAT, 2});
            data->retain();
            _vertexData.push_back(data);
        }
    }
    return _vertexBuffer->updateVertices(_totalQuads.data(), quads * 4, 0);
}

// --- the visible cells ------------------------------------------------------------------

void TMXLayer::updateVisibleTiles(const Rect& culledRect)
{
    // The copied offsets serve as write positions: each visible cell stores its indices at its
    // group's position and moves it on by one quad. The loop at the end turns the positions into
    // counts.
    _indicesVertexZNumber = _indicesVertexZOffsets;
    _visibleQuads = 0;
    const float scale = fastTmxContentScale();
    const Mat4 nodeToTile = _tileToNodeTransform.getInversed();

    Rect visible = culledRect;
    visible.size = visible.size * scale;
    visible = rectApplyTransform(visible, nodeToTile);
    // The matrix gives a cell's lower corner, so the cell lies above its own row coordinate. With
    // 10 rows of 32 units, a view from y 0 to 320 maps to rows -1 to 9, and adding one makes that
    // 0 to 10.
    visible.origin.y += 1.0f;
    const float right = std::ceil(visible.origin.x + visible.size.width);
    const float top = std::ceil(visible.origin.y + visible.size.height);
    visible.origin.x = std::floor(visible.origin.x);
    visible.origin.y = std::floor(visible.origin.y);
    visible.size.width = right - visible.origin.x;
    visible.size.height = top - visible.origin.y;

    // Tiles bigger than a cell reach into the view from cells outside it.
    const float biggest = std::max(_tileSet->_tileSize.width, _tileSet->_tileSize.height) / scale;
    const float w = _mapTileSize.width / scale, h = _mapTileSize.height / scale;
    float overX = 0.0f, overY = 0.0f;
    if (_layerOrientation == TMXOrientationOrtho) {
        // Extra columns to look at on either side: tiles of 64 in cells of 32 need one, tiles no
        // bigger than the cell none. The longer side is used on both axes because a diagonal flip
        // can exchange them.
        overX = std::max(std::ceil(biggest / w) - 1.0f, 0.0f);
        overY = std::max(std::ceil(biggest / h) - 1.0f, 0.0f);
    } else if (_layerOrientation == TMXOrientationHex) {
        // One cell more each way for the half tile of the stagger.
        const float* m = _tileToNodeTransform.m;
        overX = std::max(std::ceil(biggest / std::fabs(m[0])) - 1.0f, 0.0f) + 1.0f;
        // Measured against the step between rows, not the tile height: 32 over a step of 24 rounds
        // up to 2, less 1, plus 1 for the stagger, giving 2.
        overY = std::max(std::ceil(biggest / std::fabs(m[5])) - 1.0f, 0.0f) + 1.0f;
    } else if (_layerOrientation == TMXOrientationIso) {
        // On the slanted grid a surplus in width or height reaches across both cell axes, so the
        // surplus rectangle itself is mapped to cells and its extent taken.
        const Rect over =
            rectApplyTransform(Rect(0.0f, 0.0f, std::max(biggest - w, 0.0f), std::max(biggest - h, 0.0f)), nodeToTile);
        overX = std::ceil(over.origin.x + over.size.width) - std::floor(over.origin.x);
        overY = std::ceil(over.origin.y + over.size.height) - std::floor(over.origin.y);
    }

    const int W = static_cast<int>(_layerSize.width), H = static_cast<int>(_layerSize.height);
    // A grid that does not map back (a hexagon side that leaves no step
    // between rows) bounds nothing: every cell is drawn.
    const float* m = _tileToNodeTransform.m;
    const float determinant = m[0] * m[5] - m[1] * m[4];
    const bool bounded = std::isfinite(determinant) && determinant != 0.0f;
    // Clamping happens before the conversion, as casting a float outside the range of int is
    // undefined. Without usable bounds the start becomes 0 and the end the limit, which selects
    // the whole axis.
    const auto clampTo = [bounded](float value, int limit, bool end) {
        if (!bounded || std::isnan(value))
            return end ? limit : 0;
        return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(limit)));
    };
    // The ranges exclude their end. A view wholly beside the layer clamps both ends to the same
    // edge, so the loops do not run.
    const int yStart = clampTo(visible.origin.y - overY, H, false);
    const int yEnd = clampTo(visible.origin.y + visible.size.height + overY, H, true);
    const int xStart = clampTo(visible.origin.x - overX, W, false);
    const int xEnd = clampTo(visible.origin.x + visible.size.width + overX, W, true);
    for (int y = yStart; y < yEnd; ++y) {
        forEachColumn(xStart, xEnd, [&](int x) {
            const int quad = _tileToQuadIndex[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * W];
            if (quad < 0)
                return;
            const int z = getVertexZForPos(Vec2(static_cast<float>(x), static_cast<float>(y)));
            auto slot = _indicesVertexZNumber.find(GroupKey(z, quad / kQuadsPerBlock));
            if (slot == _indicesVertexZNumber.end())
                return;
            const auto base = static_cast<std::size_t>(slot->second++) * 6;
            // Vertex numbers restart in each block. The fifth quad of a block starts at vertex 16
            // and writes 16, 17, 18 and 19, 18, 17, two triangles sharing the diagonal.
            const auto local = static_cast<unsigned short>((quad % kQuadsPerBlock) * 4);
            _indices[base + 0] = local;
            _indices[base + 1] = static_cast<unsigned short>(local + 1);
            _indices[base + 2] = static_cast<unsigned short>(local + 2);
            _indices[base + 3] = static_cast<unsigned short>(local + 3);
            _indices[base + 4] = static_cast<unsigned short>(local + 2);
            _indices[base + 5] = static_cast<unsigned short>(local + 1);
            ++_visibleQuads;
        });
    }
    for (auto it = _indicesVertexZNumber.begin(); it != _indicesVertexZNumber.end();) {
        // A group with offset 3 and two visible quads has its position at 5, which leaves a count
        // of 2. Groups with nothing in view are dropped, so they get no primitive.
        it->second -= _indicesVertexZOffsets[it->first];
        if (it->second == 0)
            it = _indicesVertexZNumber.erase(it);
        else
            ++it;
    }
}

// Uploads the full array, including the unused ends of the slices, which may hold old indices.
// They are never drawn because each primitive's count stops at the visible quads.
void TMXLayer::uploadIndices()
{
    const int count = static_cast<int>(_indices.size());
    if (count == 0)
        return;
    if (!_indexBuffer || count > _indexBufferIndices) {
        // The primitives refer to the old buffer.
        for (auto& entry : _primitives)
            entry.second->release();
        _primitives.clear();
        if (_indexBuffer)
            _indexBuffer->release();
        _indexBuffer = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, count, GL_STATIC_DRAW);
        if (!_indexBuffer) {
            // With no buffer and a capacity of zero, updatePrimitives sets up nothing, and the
            // next upload tries to create the buffer again.
            _indexBufferIndices = 0;
            return;
        }
        _indexBuffer->retain();
        _indexBufferIndices = count;
    }
    _indexBuffer->updateIndices(_indices.data(), count, 0);
}

// Primitives are kept between frames and only get a new start and count, so scrolling creates one
// only when a group is first seen.
void TMXLayer::updatePrimitives()
{
    // Groups without a visible cell draw nothing this frame.
    for (auto& entry : _primitives)
        entry.second->setCount(0);
    if (!_indexBuffer)
        return;
    for (const auto& group : _indicesVertexZNumber) {
        const std::size_t block = static_cast<std::size_t>(group.first.second);
        if (block >= _vertexData.size())
            continue;
        Primitive*& primitive = _primitives[group.first];
        if (!primitive) {
            primitive = Primitive::create(_vertexData[block], _indexBuffer, GL_TRIANGLES);
            if (!primitive) {
                // The lookup has already inserted a null entry, which must go, as the other loops
                // over the primitives dereference every entry.
                _primitives.erase(group.first);
                continue;
            }
            primitive->retain();
        }
        // Offsets and counts are in quads, primitives in indices: offset 3 with 2 visible quads
        // becomes start 18 and count 12.
        primitive->setStart(_indicesVertexZOffsets[group.first] * 6);
        primitive->setCount(group.second * 6);
    }
}

void TMXLayer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // Has to come first, since it can set the dirty flag and the quad count tested below.
    updateTotalQuads();
    if (_quadCount == 0 || !_vertexBuffer)
        return;

    Camera* camera = Camera::getVisitingCamera();
    Camera* defaultCamera = Camera::getDefaultCamera();
    // The indices of the last draw are reused while the layer has not moved, no cell has changed
    // and the default camera stands still. Any other camera computes them afresh on each draw.
    if (flags != 0 || _dirty || camera != defaultCamera ||
        (defaultCamera && defaultCamera->isViewProjectionUpdated())) {
        Director* director = Director::getInstance();
        const Size visibleSize = director->getVisibleSize();
        Rect view(director->getVisibleOrigin(), visibleSize);
        if (camera)
            view = Rect(camera->getPositionX() - visibleSize.width / 2, camera->getPositionY() - visibleSize.height / 2,
                        visibleSize.width, visibleSize.height);
        // The view is in world coordinates; the inverse transform brings it into the layer's own
        // space, where the cells are laid out.
        updateVisibleTiles(rectApplyTransform(view, transform.getInversed()));
        uploadIndices();
        updatePrimitives();
        _dirty = false;
    }

    // Sized before the loop because the renderer is handed the addresses of the elements, which a
    // resize between two commands could move.
    if (_renderCommands.size() < _primitives.size())
        _renderCommands.resize(_primitives.size());
    // Must agree with updateTotalQuads, which scales the vertex colours by the opacity under the
    // same condition.
    const BlendFunc blend =
        _texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::size_t next = 0;
    for (const auto& entry : _primitives) {
        if (entry.second->getCount() <= 0)
            continue;
        PrimitiveCommand& command = _renderCommands[next++];
        command.init(static_cast<float>(entry.first.first), _texture->getName(), getGLProgramState(), blend,
                     entry.second, transform, flags);
        renderer->addCommand(&command);
    }
}

// --- tile operations ----------------------------------------------------------------------

bool TMXLayer::usableCell(const Vec2& pos, const char* operation) const
{
    if (!_tiles) {
        log("experimental::TMXLayer::%s refused: the layer has no tiles", operation);
        return false;
    }
    return isCellInLayer(pos, "experimental::TMXLayer", operation);
}

std::uint32_t TMXLayer::getTileGIDAt(const Vec2& pos, std::uint32_t* flags) const
{
    // Cleared before the checks, so that a refused position also leaves a defined value.
    if (flags)
        *flags = 0;
    if (!usableCell(pos, "getTileGIDAt"))
        return 0;
    // Cells are numbered row by row: (3, 2) in a layer 10 wide is 23. The same number serves as
    // key of the sprite container and as the sprite's tag.
    const int cell = static_cast<int>(pos.x) + static_cast<int>(pos.y) * static_cast<int>(_layerSize.width);
    std::uint32_t gid = _tiles[cell];
    // getTileAt zeroes the array entry when it makes a sprite, so the number of such a cell is
    // found in the container.
    if (gid == 0) {
        auto found = _spriteContainer.find(cell);
        if (found != _spriteContainer.end())
            gid = found->second.second;
    }
    if (flags)
        *flags = gid & kTMXFlippedAll;
    return gid & kTMXFlippedMask;
}

// Turns a cell into a child sprite the first time it is asked for and returns the same sprite
// afterwards. An empty or refused cell gives null.
Sprite* TMXLayer::getTileAt(const Vec2& pos)
{
    const std::uint32_t gid = getTileGIDAt(pos);
    if (gid == 0)
        return nullptr;
    const int cell = static_cast<int>(pos.x) + static_cast<int>(pos.y) * static_cast<int>(_layerSize.width);
    auto found = _spriteContainer.find(cell);
    if (found != _spriteContainer.end())
        return found->second.first;

    const Rect r = _tileSet->getRectForGID(gid);
    const float scale = fastTmxContentScale();
    const Rect rect(r.origin.x / scale, r.origin.y / scale, r.size.width / scale, r.size.height / scale);
    Sprite* tile = Sprite::createWithTexture(_texture, rect, false);
    tile->setAnchorPoint(Vec2::ZERO);
    tile->setPosition(getPositionAt(pos));
    tile->setPositionZ(static_cast<float>(getVertexZForPos(pos)));
    tile->setOpacity(getOpacity());
    // removeChild finds the container entry through this tag, so changing it on the sprite would
    // leave a stale entry behind.
    tile->setTag(cell);
    addChild(tile, cell, cell);
    _spriteContainer[cell] = std::make_pair(tile, gid);
    // The sprite now draws the tile; leaving the number in the array would draw it twice. The
    // quads are rebuilt at the next draw.
    if (_tiles[cell] != 0) {
        _tiles[cell] = 0;
        _quadsDirty = _dirty = true;
    }
    return tile;
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos)
{
    setTileGID(gid, pos, 0);
}

void TMXLayer::setTileGID(std::uint32_t gid, const Vec2& pos, std::uint32_t flags)
{
    std::uint32_t currentGID = 0;
    if (!startTileChange(*this, pos, gid, flags, "experimental::TMXLayer", currentGID))
        return;
    const int cell = static_cast<int>(pos.x) + static_cast<int>(pos.y) * static_cast<int>(_layerSize.width);
    const std::uint32_t gidAndFlags = gid | flags;
    auto found = _spriteContainer.find(cell);
    // A cell held by a sprite is changed on the sprite alone. Its array entry stays zero, so no
    // quads need rebuilding.
    if (currentGID != 0 && found != _spriteContainer.end()) {
        Sprite* sprite = found->second.first;
        const Rect r = _tileSet->getRectForGID(gid);
        const float scale = fastTmxContentScale();
        const Rect rect(r.origin.x / scale, r.origin.y / scale, r.size.width / scale, r.size.height / scale);
        sprite->setTextureRect(rect, false, rect.size);
        reorderChild(sprite, cell);
        if (flags != 0)
            setupTileSprite(sprite, pos, gidAndFlags);
        found->second.second = gidAndFlags;
        return;
    }
    // Writing the same number and flags again is skipped, as any change costs a rebuild of all
    // quads.
    if (_tiles[cell] != gidAndFlags) {
        _tiles[cell] = gidAndFlags;
        _quadsDirty = _dirty = true;
    }
}

// The tile may be in the array or in a sprite, so both are cleared. The container entry goes
// through removeChild, and nothing happens for an empty cell.
void TMXLayer::removeTileAt(const Vec2& pos)
{
    if (getTileGIDAt(pos) == 0)
        return;
    const int cell = static_cast<int>(pos.x) + static_cast<int>(pos.y) * static_cast<int>(_layerSize.width);
    if (_tiles[cell] != 0) {
        _tiles[cell] = 0;
        _quadsDirty = _dirty = true;
    }
    auto found = _spriteContainer.find(cell);
    if (found != _spriteContainer.end())
        removeChild(found->second.first, true);
}

void TMXLayer::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    auto found = _spriteContainer.find(child->getTag());
    // The pointer is compared as well, since an unrelated child may carry a tag equal to a cell
    // number. The entry is erased before the base call, which may destroy the child.
    if (found != _spriteContainer.end() && found->second.first == child)
        _spriteContainer.erase(found);
    Node::removeChild(child, cleanup);
}

// Uses the placing code of the sprite-based layer, fed with this layer's own position, Z and
// opacity.
void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& pos, std::uint32_t gid)
{
    e2d::TMXLayer::placeTileSprite(sprite, getPositionAt(pos), static_cast<float>(getVertexZForPos(pos)), getOpacity(),
                                   gid);
}

} // namespace experimental
} // namespace e2d
