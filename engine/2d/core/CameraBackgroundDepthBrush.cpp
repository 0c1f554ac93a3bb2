/*
 * Covers the viewport with a quad whose depth comes from the "depth" uniform. init takes the
 * shared program state, fills the four corners and uploads them once; drawBackground then saves
 * the depth state, forces the quad through, and restores what it saved. When vertex arrays are
 * shared the attribute layout is recorded at init, otherwise it is set up again on each draw. The
 * colour brush reuses all of this through _clearColor and the vertex colours.
 */
#include "2d/core/CameraBackgroundDepthBrush.h"

#include "2d/core/Camera.h"
#include "2d/core/Director.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/VertexTypes.h"

namespace e2d {

namespace {

// Two triangles that share the edge between bottom-left (1) and top-right (2). Both run
// counter-clockwise on screen, so they face the same way.
const GLushort kDepthBrushIndices[6] = {0, 1, 2, 3, 2, 1};

} // namespace

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    auto* brush = new CameraBackgroundDepthBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->_depth = depth;
    brush->autorelease();
    return brush;
}

CameraBackgroundDepthBrush::~CameraBackgroundDepthBrush() = default;

bool CameraBackgroundDepthBrush::init()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderCameraClear");
    if (!program) {
        log("CameraBackgroundDepthBrush: the program ShaderCameraClear is missing");
        return false;
    }
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    if (!state)
        return false;
    // The new state is retained before the old one is released: a second init may get the same
    // shared state back, and releasing first could free it.
    state->retain();
    if (_glProgramState)
        _glProgramState->release();
    _glProgramState = state;

    const struct {
        float x, y, u, v;
    } corners[4] = {{-1, 1, 0, 1}, {-1, -1, 0, 0}, {1, 1, 1, 1}, {1, -1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        _quad[i].vertices = Vec3(corners[i].x, corners[i].y, 0);
        _quad[i].colors = Color4B(0, 0, 0, 1);
        _quad[i].texCoords = Tex2F(corners[i].u, corners[i].v);
    }

    uploadMesh(_quad, sizeof(_quad), kDepthBrushIndices, sizeof(kDepthBrushIndices));
    // The attribute pointers are recorded in the vertex array while it is still bound. It is
    // unbound before the index buffer below, because the index buffer binding belongs to the array
    // and would be cleared in it.
    if (_vao) {
        enableAndPointAttribsAtV3F_C4B_T2F();
        GL::bindVAO(0);
    }
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* camera)
{
    // On the surface right after the frame's clear to this same depth the
    // quad would write nothing new: only the masks end as they always do.
    float freshDepth = 0;
    // The shortcut needs no colour to write, a camera that draws to the surface, and a clear depth
    // exactly equal to the brush's.
    if (!_clearColor && camera && !camera->getFrameBufferObject() && Director::hasInstance() &&
        Director::getInstance()->isSurfaceDepthFresh(&freshDepth) && freshDepth == _depth) {
        glc::stencilMask(0xFFFFF);
        glc::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    GLboolean colorWrite = _clearColor ? GL_TRUE : GL_FALSE;
    glc::colorMask(colorWrite, colorWrite, colorWrite, colorWrite);
    // The quad must leave the stencil buffer as it is.
    glc::stencilMask(0);

    GLboolean oldDepthTest = glc::isEnabled(GL_DEPTH_TEST);
    GLint oldDepthFunc = GL_LESS;
    glc::getIntegerv(GL_DEPTH_FUNC, &oldDepthFunc);
    GLboolean oldDepthMask = GL_TRUE;
    glc::getBooleanv(GL_DEPTH_WRITEMASK, &oldDepthMask);

    glc::depthMask(GL_TRUE);
    // GL writes depth only while the depth test is enabled, so the test is turned on and made to
    // pass everywhere instead of being turned off.
    glc::enable(GL_DEPTH_TEST);
    glc::depthFunc(GL_ALWAYS);

    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    if (_vao) {
        GL::bindVAO(_vao);
        glc::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        GL::bindVAO(0);
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        useAttribsOfV3F_C4B_T2F();
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        glc::drawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    if (!oldDepthTest)
        glc::disable(GL_DEPTH_TEST);
    glc::depthFunc(static_cast<GLenum>(oldDepthFunc));
    if (!oldDepthMask)
        glc::depthMask(GL_FALSE);
    // Twenty bits, as the stencil state elsewhere expects to find them.
    glc::stencilMask(0xFFFFF);
    glc::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace e2d
