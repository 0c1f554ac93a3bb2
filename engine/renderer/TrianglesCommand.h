#pragma once
// Batchable textured triangles. Commands whose texture, blend pair and
// program state are equal share a material id and are drawn together.

#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

#include <cstdint>

namespace e2d {

class GLProgram;
class GLProgramState;
class Texture2D;

// Aligned to a cache line: the batcher reads the command's first line (kind,
// order, material, geometry) and its second (the model-view), nothing else.
class alignas(64) TrianglesCommand : public RenderCommand {
public:
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override = default;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);

    void useMaterial() const;
    // Binds the texture and blend pair like useMaterial, but runs `program`
    // with its built-in uniforms instead of the command's program state.
    void useMaterialWithProgram(GLProgram* program) const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    const Triangles& getTriangles() const { return _triangles; }
    ssize_t getVertexCount() const { return _triangles.vertCount; }
    ssize_t getIndexCount() const { return _triangles.indexCount; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _mv; }

    // XXH32 (seed 0) of texture, blend source, blend destination, four zero
    // bytes and the program state's address, all little-endian.
    static uint32_t computeMaterialID(GLuint textureID, BlendFunc blendType, const GLProgramState* state);

protected:
    // What filing and batching read (with the base class's kind, order and
    // flags) fills the first cache line, the model-view the second; the
    // blend pair, read once per draw, comes after.
    uint32_t _materialID = 0;
    Triangles _triangles;
    GLProgramState* _glProgramState = nullptr;
    GLuint _textureID = 0;
    GLuint _alphaTextureID = 0;
    Mat4 _mv;
    BlendFunc _blendType = BlendFunc::DISABLE;
};

} // namespace e2d
