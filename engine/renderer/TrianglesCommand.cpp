/*
 * Fills a draw command with geometry, a model-view and a material, and later sets that material as
 * GL state. The texture overload of init reduces the texture to GL names and hands over to the
 * overload taking a name, which rehashes the material id only when a stored part has changed. Both
 * useMaterial variants pass the stored fields to one static function, so they differ only in which
 * program runs.
 */
#include "renderer/TrianglesCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <xxhash.h>

namespace e2d {

namespace {

// Shifts the low byte out first, so the bytes do not depend on the host's byte order: 0x0102 over
// 4 bytes gives 02 01 00 00.
void putLittleEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

TrianglesCommand::TrianglesCommand()
{
    _type = Type::TRIANGLES_COMMAND;
}

uint32_t TrianglesCommand::computeMaterialID(GLuint textureID, BlendFunc blendType, const GLProgramState* state)
{
    // Zeroed because bytes 12 to 15 are written by none of the calls below, yet they are hashed.
    unsigned char record[24] = {};
    putLittleEndian(record, textureID, 4);
    putLittleEndian(record + 4, blendType.src, 4);
    putLittleEndian(record + 8, blendType.dst, 4);
    putLittleEndian(record + 16, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(state)), 8);
    return XXH32(record, sizeof(record), 0);
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);
    // Copies pointers and counts only, so the vertex and index arrays must stay valid while the
    // command is in use. The trim below changes this copy, not the caller's: 8 indices become 6.
    _triangles = triangles;
    // A quad's six indices are whole triangles; only other counts are
    // checked (a division each).
    if (_triangles.indexCount != 6 && _triangles.indexCount % 3 != 0)
        _triangles.indexCount -= _triangles.indexCount % 3;
    _mv = mv;
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        _materialID = computeMaterialID(_textureID, _blendType, _glProgramState);
    }
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    // A null texture is stored as name 0 with alpha name 0, which makes useMaterialOf leave
    // texture unit 1 alone.
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, triangles, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::useMaterialOf(GLuint textureID, GLuint alphaTextureID, const BlendFunc& blend,
                                     GLProgramState* programState, const Mat4& mv, GLProgram* program)
{
    GL::bindTexture2D(textureID);
    if (alphaTextureID)
        GL::bindTexture2DN(1, alphaTextureID);
    GL::blendFunc(blend.src, blend.dst);
    // A given program takes precedence over the program state; with neither, only the textures and
    // blend pair are set.
    if (program) {
        program->use();
        program->setUniformsForBuiltins(mv);
    } else if (programState) {
        programState->apply(mv);
    }
}

void TrianglesCommand::useMaterial() const
{
    useMaterialOf(_textureID, _alphaTextureID, _blendType, _glProgramState, _mv, nullptr);
}

void TrianglesCommand::useMaterialWithProgram(GLProgram* program) const
{
    useMaterialOf(_textureID, _alphaTextureID, _blendType, _glProgramState, _mv, program);
}

} // namespace e2d
