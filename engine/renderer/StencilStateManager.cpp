/*
 * Clips drawing through the GL stencil buffer, giving each nesting level one bit. Opening a pass
 * takes the next bit, saves the stencil state it finds and resets that bit across the screen,
 * ready for the shape to be drawn. The middle step turns the marked bits into a test for the
 * content, and the closing step restores the saved state and gives the level back. The
 * process-wide level ties nested managers together, so passes must close in the reverse order of
 * opening.
 */
#include "renderer/StencilStateManager.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace e2d {

// Starts at -1 so that the increment opening the outermost pass yields bit 0.
int StencilStateManager::s_layer = -1;

namespace {

// Passes the depth mask to GL and, when a default state block exists, to that block too, so both
// hold the same value.
void stencilSetDepthWrite(GLboolean enabled)
{
    glc::depthMask(enabled);
    if (RenderState::StateBlock::defaultState)
        RenderState::StateBlock::defaultState->setDepthWrite(enabled != GL_FALSE);
}

} // namespace

void StencilStateManager::onBeforeVisit()
{
    // Counted even when the level turns out to have no bit, because onAfterVisit decrements in
    // either case.
    ++s_layer;
    GLint stencilBits = 0;
    glc::getIntegerv(GL_STENCIL_BITS, &stencilBits);
    // A level without its own bit would shift past the mask (and past 31,
    // out of the integer): clip nothing rather than everything.
    _beyondStencilBits = s_layer >= stencilBits || s_layer >= 31;
    if (_beyondStencilBits) {
        if (!_loggedBeyond) {
            log("StencilStateManager: clipping level %d has no stencil bit (%d bits); drawn unclipped", s_layer,
                stencilBits);
            _loggedBeyond = true;
        }
        return;
    }

    // At level 2 maskLayer is 4 and _maskLayerLE is 4 | 3 = 7: this level's bit and those of all
    // enclosing levels.
    const GLuint maskLayer = 1u << s_layer;
    _maskLayerLE = maskLayer | (maskLayer - 1);

    _currentStencilEnabled = glc::isEnabled(GL_STENCIL_TEST);
    GLint value = 0;
    glc::getIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glc::getIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glc::getIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glc::getIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glc::getIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glc::getIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glc::getIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);

    glc::enable(GL_STENCIL_TEST);
    // Only this level's bit is writable, so neither the reset nor the shape can disturb the marks
    // of enclosing levels.
    glc::stencilMask(maskLayer);

    glc::getBooleanv(GL_DEPTH_WRITEMASK, &_currentDepthWriteMask);
    stencilSetDepthWrite(GL_FALSE);

    // Clear this level's bit everywhere (set it when inverted).
    glc::stencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    // GL_NEVER fails every fragment, so the first operation, the one for a failed stencil test, is
    // what writes the bit.
    glc::stencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    drawFullScreenQuad();

    // The stencil shape that follows marks the bit (clears it when inverted)
    // and, failing the test, draws no colour.
    glc::stencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glc::stencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil()
{
    if (_beyondStencilBits)
        return;
    stencilSetDepthWrite(_currentDepthWriteMask);
    // A pixel passes only if all bits up to this level are set. At level 1 the mask is 3, so a
    // stencil value of 2 fails: the outer level did not mark it.
    glc::stencilFunc(GL_EQUAL, static_cast<GLint>(_maskLayerLE), _maskLayerLE);
    glc::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    if (!_beyondStencilBits) {
        // Inside another pass this brings back the enclosing level's test, so its remaining
        // content is still clipped.
        glc::stencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glc::stencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        glc::stencilMask(_currentStencilWriteMask);
        if (!_currentStencilEnabled)
            glc::disable(GL_STENCIL_TEST);
    }
    --s_layer;
}

void StencilStateManager::drawFullScreenQuad()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    if (!program) {
        log("StencilStateManager: program \"ShaderPosition_uColor\" is missing; the stencil bit is not reset");
        return;
    }
    program->use();
    program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1.0f, 1.0f, 1.0f, 1.0f);
    // The quad is given in clip space: identity model-view and projection.
    // The matrix uniforms are loaded directly rather than through the
    // director's stacks, which this library does not reach.
    const Mat4& identity = Mat4::IDENTITY;
    for (int slot : {GLProgram::UNIFORM_P_MATRIX, GLProgram::UNIFORM_MV_MATRIX, GLProgram::UNIFORM_MVP_MATRIX}) {
        const GLint location = program->getBuiltinUniformLocation(slot);
        // A negative location means the program has no such active uniform.
        if (location >= 0)
            program->setUniformLocationWithMatrix4fv(location, identity.m, 1);
    }

    static const GLfloat kCorners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    // With no buffer bound, the pointer below is read as client memory rather than as a buffer
    // offset.
    GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
    glc::drawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(4);
    }
}

} // namespace e2d
