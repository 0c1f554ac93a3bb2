/*
 * Draws an array of quads as triangles by pairing its vertices with one index array shared between
 * quad commands. init clamps the count, calls reIndex when this command has not yet confirmed
 * enough indices, then passes the pointers to TrianglesCommand. A command that replaces the shared
 * array keeps the old one and deletes it in its destructor.
 */
#include "renderer/QuadCommand.h"

#include "base/Log.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <new>

namespace e2d {

namespace {

unsigned short* s_sharedQuadIndices = nullptr;
// -1 means no array was requested yet; 0 means the last allocation failed, so a later reIndex for
// a positive count tries again.
int s_sharedQuadIndexCapacity = -1;

} // namespace

void QuadCommand::writeQuadIndices(unsigned short* out, int quads, unsigned short firstVertex)
{
    for (int q = 0; q < quads; ++q) {
        // With firstVertex 0, quad 2 has base 8 and gets indices 8, 9, 10, 11, 10, 9.
        const auto base = static_cast<unsigned short>(firstVertex + 4 * q);
        for (int i = 0; i < 6; ++i)
            out[6 * q + i] = static_cast<unsigned short>(base + kQuadOrder[i]);
    }
}

const unsigned short* QuadCommand::sharedIndices()
{
    return s_sharedQuadIndices;
}
int QuadCommand::sharedIndexCapacity()
{
    return s_sharedQuadIndexCapacity;
}

QuadCommand::~QuadCommand()
{
    if (_ownedIndices)
        for (unsigned short* indices : *_ownedIndices)
            delete[] indices;
}

void QuadCommand::reIndex(int indicesCount)
{
    // The first array gets at least 2048 * 1.25 = 2560 indices, enough for 426 quads, so small
    // commands share it without regrowing.
    if (s_sharedQuadIndexCapacity == -1 && indicesCount <= 2048)
        indicesCount = 2048;
    if (indicesCount > s_sharedQuadIndexCapacity) {
        // The extra quarter spares repeated growth: 500 quads need 3000 indices and get 3750.
        const int capacity = std::min(static_cast<int>(static_cast<double>(indicesCount) * 1.25), kMaxSharedIndices);
        // Commands queued earlier this frame may still point into the old
        // array: it lives until this command goes.
        if (s_sharedQuadIndices) {
            if (!_ownedIndices)
                _ownedIndices = std::make_unique<std::vector<unsigned short*>>();
            _ownedIndices->push_back(s_sharedQuadIndices);
        }
        s_sharedQuadIndices = new (std::nothrow) unsigned short[static_cast<size_t>(capacity)];
        s_sharedQuadIndexCapacity = s_sharedQuadIndices ? capacity : 0;
        _indexSize = s_sharedQuadIndexCapacity;
        // Written once per new array; commands that fit reuse it as it is.
        if (s_sharedQuadIndices)
            writeQuadIndices(s_sharedQuadIndices, s_sharedQuadIndexCapacity / 6);
    } else {
        // Remembers only the amount asked for, so a larger request comes back here to check the
        // shared capacity.
        _indexSize = indicesCount;
    }
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* shader, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags)
{
    if (quadCount < 0)
        quadCount = 0;
    // Clamping before the multiplications keeps the int products below from overflowing.
    if (quadCount > kMaxQuads) {
        log("QuadCommand: %zd quads asked, only the first %d are drawn", quadCount, kMaxQuads);
        quadCount = kMaxQuads;
    }
    const int indices = static_cast<int>(quadCount) * 6;
    if (_indexSize < indices)
        reIndex(indices);

    Triangles triangles;
    // Relies on a quad being exactly four consecutive vertices with no padding.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
    triangles.vertCount = static_cast<int>(quadCount) * 4;
    triangles.indices = s_sharedQuadIndices;
    // Without a shared array (allocation failed) nothing may be drawn.
    triangles.indexCount = s_sharedQuadIndices ? std::min(indices, s_sharedQuadIndexCapacity) : 0;
    TrianglesCommand::init(globalOrder, textureID, shader, blendType, triangles, mv, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* shader, const BlendFunc& blendType,
                       V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& mv, uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, shader, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

} // namespace e2d
