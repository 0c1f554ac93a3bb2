/*
 * Draws a cube with a cube map on it, turned with the camera but never moved. create loads the six
 * faces, init makes a program state for the brush and uploads the cube, and setTexture holds the
 * reference to the cube map. drawBackground passes the camera's rotation to the program, binds the
 * texture, sets depth, cull and blend state and issues one indexed draw. An inactive brush draws
 * nothing.
 */
#include "2d/core/CameraBackgroundSkyBoxBrush.h"

#include "2d/core/Camera.h"
#include "2d/core/TextureCube.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace e2d {

namespace {

// Eight corners of three floats: the first four at z = 1, the next four at z = -1.
const GLfloat kSkyboxCube[24] = {1, -1, 1, 1, 1, 1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
// Six faces of two triangles. They are wound to face inward: 2, 1, 0 on the z = 1 side has its
// normal along -z. With back faces culled the cube therefore shows from the inside, where the
// camera is.
const GLubyte kSkyboxIndices[36] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                    7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};

} // namespace

CameraBackgroundSkyBoxBrush*
CameraBackgroundSkyBoxBrush::create(const std::string& positiveX, const std::string& negativeX,
                                    const std::string& positiveY, const std::string& negativeY,
                                    const std::string& positiveZ, const std::string& negativeZ)
{
    // The texture comes first, so a failed load returns before any brush or GL buffer is made.
    TextureCube* cube = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!cube)
        return nullptr;
    cube->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->setTexture(cube);
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create()
{
    auto* brush = new CameraBackgroundSkyBoxBrush();
    if (!brush->init()) {
        delete brush;
        return nullptr;
    }
    brush->autorelease();
    return brush;
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush()
{
    if (_texture)
        _texture->release();
}

bool CameraBackgroundSkyBoxBrush::init()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DSkybox");
    if (!program) {
        log("CameraBackgroundSkyBoxBrush: the program Shader3DSkybox is missing");
        return false;
    }
    GLProgramState* state = GLProgramState::create(program);
    if (!state)
        return false;
    state->retain();
    _glProgramState = state;
    // Twelve bytes is one corner of three floats. The pointer is set before buildCube, which
    // applies it while the new vertex array is bound.
    state->setVertexAttribPointer("a_position", 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    buildCube();
    return true;
}

void CameraBackgroundSkyBoxBrush::buildCube()
{
    uploadMesh(kSkyboxCube, sizeof(kSkyboxCube), kSkyboxIndices, sizeof(kSkyboxIndices));
    if (_vao) {
        glc::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        _glProgramState->applyAttributes(false);
        // The array is unbound before the index buffer, which would otherwise be detached from it.
        GL::bindVAO(0);
    }
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture)
{
    // Retaining first keeps the texture alive when the same one is set again. Null is accepted and
    // leaves the brush without a texture.
    if (texture)
        texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera)
{
    if (!_actived)
        return;
    Mat4 rotation = camera ? camera->getNodeToWorldTransform() : Mat4::IDENTITY;
    // Elements 12 to 14 hold the translation. With them at zero a camera at (5, 2, 9) sees the
    // same sky as one at the origin.
    rotation.m[12] = rotation.m[13] = rotation.m[14] = 0.0f;
    _glProgramState->setUniformMat4("u_cameraRot", rotation);
    _glProgramState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    // The cube map sits on unit 0 under its own target; the sampler reads
    // unit 0.
    _glProgramState->setUniformInt("u_Env", 0);
    _glProgramState->apply(Mat4::IDENTITY);
    // Bound after apply, so that nothing the program state binds can replace it on unit 0. Without
    // a texture, name 0 unbinds the target.
    GL::bindTextureN(0, _texture ? _texture->getName() : 0, GL_TEXTURE_CUBE_MAP);

    glc::enable(GL_DEPTH_TEST);
    glc::depthMask(GL_TRUE);
    glc::depthFunc(GL_ALWAYS);
    glc::enable(GL_CULL_FACE);
    glc::cullFace(GL_BACK);
    glc::disable(GL_BLEND);
    // The GL calls above go past the state block, so its record is brought in line; otherwise
    // later state changes would be judged against old values.
    if (RenderState::StateBlock* d = RenderState::StateBlock::defaultState) {
        d->setDepthTest(true);
        d->setDepthWrite(true);
        d->setDepthFunction(GL_ALWAYS);
        d->setCullFace(true);
        d->setCullFaceSide(GL_BACK);
        d->setBlend(false);
    }

    if (_vao) {
        GL::bindVAO(_vao);
    } else {
        // Without a vertex array the layout is not remembered, so the attribute and both buffers
        // are set for each draw.
        GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glc::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
        glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    }
    glc::drawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr);
    if (_vao) {
        GL::bindVAO(0);
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        // Counts the cube's corners, not its 36 indices.
        renderer->addDrawnVertices(8);
    }
}

} // namespace e2d
