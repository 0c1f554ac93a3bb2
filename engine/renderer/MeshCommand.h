#pragma once
// Indexed geometry in GL buffers drawn with a program state and a state
// block; consecutive meshes of one material share their buffer set-up.
// Materials with several passes are not drawn here (no material system).

#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace e2d {

class GLProgramState;
class RenderState;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    // The state block is retained by its owner, not by the command.
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState, RenderState* stateOwner,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& mv, uint32_t flags);

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getVAO() const { return _vao; }

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();
    void execute();

protected:
    void buildVAO();
    void releaseVAO();
    void drawElementsCounted();

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    RenderState* _stateOwner = nullptr;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ssize_t _indexCount = 0;
    Mat4 _mv;
};

} // namespace e2d
