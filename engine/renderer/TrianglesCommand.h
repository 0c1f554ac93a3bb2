#pragma once
// Batchable textured triangles. Commands whose texture, blend pair and
// program state are equal share a material id and are drawn together.

#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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

    // init with the texture's names, for a command filled every frame: when
    // the command stays 2D, holds whole triangles (a quad's six indices) and
    // keeps its texture, blend pair and program state, only the order, the
    // geometry and the model-view are written.
    void refill(float globalOrder, GLuint textureID, GLuint alphaTextureID, GLProgramState* glProgramState,
                BlendFunc blendType, const Triangles& triangles, const Mat4& mv, uint32_t flags)
    {
        if ((flags & FLAGS_RENDER_AS_3D) == 0 && triangles.indexCount == 6 && textureID == _textureID &&
            blendType.src == _blendType.src && blendType.dst == _blendType.dst && glProgramState == _glProgramState) {
            _globalOrder = globalOrder;
            _is3D = false;
            _depth = 0;
            _triangles = triangles;
#if defined(__SSE2__)
            // Four vector moves: the plain assignment may become a string
            // move, whose start-up costs more than the copy.
            _mm_storeu_ps(_mv.m, _mm_loadu_ps(mv.m));
            _mm_storeu_ps(_mv.m + 4, _mm_loadu_ps(mv.m + 4));
            _mm_storeu_ps(_mv.m + 8, _mm_loadu_ps(mv.m + 8));
            _mm_storeu_ps(_mv.m + 12, _mm_loadu_ps(mv.m + 12));
#else
            _mv = mv;
#endif
        } else {
            init(globalOrder, textureID, glProgramState, blendType, triangles, mv, flags);
        }
        _alphaTextureID = alphaTextureID;
    }

    void useMaterial() const;
    // Binds the texture and blend pair like useMaterial, but runs `program`
    // with its built-in uniforms instead of the command's program state.
    void useMaterialWithProgram(GLProgram* program) const;
    // What both bind, from the parts of a material: the texture (and the
    // alpha texture when there is one), the blend pair, then `program` with
    // its built-in uniforms when given, else the program state applied.
    static void useMaterialOf(GLuint textureID, GLuint alphaTextureID, const BlendFunc& blend,
                              GLProgramState* programState, const Mat4& mv, GLProgram* program);

    uint32_t getMaterialID() const
    {
        return _materialID;
    }
    GLuint getTextureID() const
    {
        return _textureID;
    }
    GLuint getAlphaTextureID() const
    {
        return _alphaTextureID;
    }
    const Triangles& getTriangles() const
    {
        return _triangles;
    }
    ssize_t getVertexCount() const
    {
        return _triangles.vertCount;
    }
    ssize_t getIndexCount() const
    {
        return _triangles.indexCount;
    }
    const V3F_C4B_T2F* getVertices() const
    {
        return _triangles.verts;
    }
    const unsigned short* getIndices() const
    {
        return _triangles.indices;
    }
    GLProgramState* getGLProgramState() const
    {
        return _glProgramState;
    }
    BlendFunc getBlendType() const
    {
        return _blendType;
    }
    const Mat4& getModelView() const
    {
        return _mv;
    }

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
