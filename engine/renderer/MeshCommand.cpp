/*
 * Draws one indexed mesh, alone through execute or within a run of meshes sharing a material. In a
 * run, preBatchDraw sets up the buffers once, batchDraw follows for each mesh, and postBatchDraw
 * undoes the set-up, in that order. The vertex array object is built on first use where the
 * environment can share it, belongs to the command, and goes with it.
 */
#include "renderer/MeshCommand.h"

#include "base/GLCalls.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace e2d {

MeshCommand::MeshCommand()
{
    _type = Type::MESH_COMMAND;
}

MeshCommand::~MeshCommand()
{
    releaseVAO();
}

void MeshCommand::init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState, RenderState* stateOwner,
                       GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat,
                       ssize_t indexCount, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalZOrder, mv, flags);
    _textureID = textureID;
    _glProgramState = glProgramState;
    _stateOwner = stateOwner;
    _vertexBuffer = vertexBuffer;
    _indexBuffer = indexBuffer;
    _primitive = primitive;
    _indexFormat = indexFormat;
    _indexCount = indexCount;
    _mv = mv;
    // The blend factors go into the material ID along with texture and program state; without a
    // state block, blending counts as disabled.
    BlendFunc blend = BlendFunc::DISABLE;
    if (_stateOwner && _stateOwner->getStateBlock())
        blend = {_stateOwner->getStateBlock()->getBlendSrc(), _stateOwner->getStateBlock()->getBlendDst()};
    _materialID = TrianglesCommand::computeMaterialID(_textureID, blend, _glProgramState);
}

void MeshCommand::buildVAO()
{
    releaseVAO();
    glc::genVertexArrays(1, &_vao);
    GL::bindVAO(_vao);
    glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    const uint32_t flags = _glProgramState ? _glProgramState->getVertexAttribsFlags() : 0;
    // Bit i of the flags switches on attribute i: flags of 5 enable attributes 0 and 2.
    for (GLuint i = 0; i < 16; ++i)
        if (flags & (1u << i))
            glc::enableVertexAttribArray(i);
    if (_glProgramState)
        _glProgramState->applyAttributes(false);
    // The element buffer binding is stored in the vertex array object, so it is made while _vao is
    // bound. Unbinding it before bindVAO(0) would store an object without indices.
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO()
{
    // Zeroing _vao makes a second call harmless and lets preBatchDraw build a new object.
    if (_vao) {
        glc::deleteVertexArrays(1, &_vao);
        _vao = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::preBatchDraw()
{
    if (RenderEnvironment::supportsShareableVAO() && _vao == 0)
        buildVAO();
    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        // Without a vertex array object, attribute pointers refer to the buffer bound when they
        // are set, so the vertex buffer comes first.
        glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        if (_glProgramState)
            _glProgramState->applyAttributes(true);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
}

void MeshCommand::drawElementsCounted()
{
    // With an element buffer bound, the null pointer means byte offset 0, so drawing starts at the
    // first index.
    glc::drawElements(_primitive, static_cast<GLsizei>(_indexCount), _indexFormat, nullptr);
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_indexCount);
    }
}

void MeshCommand::batchDraw()
{
    // Uniforms too: otherwise a run of meshes would draw with whatever the
    // program last received. The program's value cache keeps repeats free.
    if (_glProgramState) {
        _glProgramState->applyGLProgram(_mv);
        _glProgramState->applyUniforms();
    }
    GL::bindTexture2D(_textureID);
    if (_stateOwner && _stateOwner->getStateBlock())
        _stateOwner->getStateBlock()->bind();
    drawElementsCounted();
}

void MeshCommand::postBatchDraw()
{
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Settings bound by batchDraw stay on between the meshes of a run and are put back once, here.
    RenderState::StateBlock::restoreDefaults(0);
}

void MeshCommand::execute()
{
    glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    if (_glProgramState)
        _glProgramState->apply(_mv);
    GL::bindTexture2D(_textureID);
    if (_stateOwner && _stateOwner->getStateBlock())
        _stateOwner->getStateBlock()->bind();
    drawElementsCounted();
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace e2d
