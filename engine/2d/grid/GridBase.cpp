/*
 * Prepares the texture, grabber and program a grid needs, then handles a captured frame in two
 * halves. beforeDraw saves the director's projection, switches to window pixels and starts the
 * capture; afterDraw ends it, restores the projection and runs beforeBlit, blit and afterBlit. The
 * halves must be called in pairs, since the saved projection and the open capture pass from one to
 * the other. The mesh itself comes from calculateVertexPoints overrides, and drawMesh submits it.
 */
#include "2d/grid/GridBase.h"

#include "2d/core/Camera.h"
#include "2d/grid/Grabber.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <cfloat>
#include <new>
#include <vector>

namespace e2d {

namespace {

// The smallest power of two not below the value: 1334 gives 2048, 1024 stays 1024, and 0 gives 1.
unsigned int gridNextPowerOfTwo(unsigned int value)
{
    unsigned int result = 1;
    // The cap at 2^31 ends the loop for larger values; one more shift would turn the result into 0
    // and it would never end.
    while (result < value && result < (1u << 31))
        result <<= 1;
    return result;
}

} // namespace

GridBase* GridBase::create(const Size& gridSize)
{
    auto* grid = new (std::nothrow) GridBase();
    if (!grid)
        return nullptr;
    if (!grid->initWithSize(gridSize, Rect::ZERO)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

GridBase* GridBase::create(const Size& gridSize, Texture2D* texture, bool flipped)
{
    auto* grid = new (std::nothrow) GridBase();
    if (!grid)
        return nullptr;
    if (!grid->initWithSize(gridSize, texture, flipped, Rect::ZERO)) {
        grid->release();
        return nullptr;
    }
    grid->autorelease();
    return grid;
}

GridBase::~GridBase()
{
    if (_texture)
        _texture->release();
    if (_grabber)
        _grabber->release();
}

// Written as >= so that a NaN side fails the comparison and is refused too.
bool GridBase::acceptsGridSize(const Size& gridSize) const
{
    return gridSize.width >= 1.0f && gridSize.height >= 1.0f;
}

bool GridBase::initWithSize(const Size& gridSize, const Rect& rect)
{
    Director* director = Director::getInstance();
    const Size pixels = director->getWinSizeInPixels();
    const unsigned int width = gridNextPowerOfTwo(static_cast<unsigned int>(pixels.width));
    const unsigned int height = gridNextPowerOfTwo(static_cast<unsigned int>(pixels.height));
    std::vector<unsigned char> zeroes;
    try {
        // The cast comes first so that the product is computed in std::size_t, not in unsigned
        // int. A 1334x750 window needs 2048 x 1024 x 4 bytes, 8 MiB.
        zeroes.assign(static_cast<std::size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        log("GridBase::initWithSize: no memory for a %ux%u texture", width, height);
        return false;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture)
        return false;
    texture->initWithData(zeroes.data(), zeroes.size(), Texture2D::PixelFormat::RGBA8888, static_cast<int>(width),
                          static_cast<int>(height), pixels);
    const bool ok = initWithSize(gridSize, texture, false, rect);
    // Drops the reference from new. After a success the grid's own retain keeps the texture alive.
    texture->release();
    return ok;
}

// Both checks run before any member changes, so a call they refuse leaves the grid as it was. A
// later call on a live grid replaces its texture and grabber and makes it inactive with no reuses
// left.
bool GridBase::initWithSize(const Size& gridSize, Texture2D* texture, bool flipped, const Rect& rect)
{
    if (!texture) {
        log("GridBase::initWithSize refused: no texture");
        return false;
    }
    if (!acceptsGridSize(gridSize)) {
        log("GridBase::initWithSize refused: a %gx%g grid cannot be meshed with 16-bit indices", gridSize.width,
            gridSize.height);
        return false;
    }
    _active = false;
    _reuseGrid = 0;
    _gridSize = gridSize;
    // Retained before the old texture is released, so passing the texture the grid already holds
    // does not destroy it.
    texture->retain();
    if (_texture)
        _texture->release();
    _texture = texture;
    _isTextureFlipped = flipped;
    // A zero rectangle stands for the whole content of the texture.
    if (rect.equals(Rect::ZERO))
        _gridRect = Rect(Vec2::ZERO, _texture->getContentSize());
    else
        _gridRect = rect;
    // The size of one cell: a 480x320 rectangle with a 15x10 grid gives steps of 32 and 32. The
    // size check above keeps zero out of the divisions.
    _step.x = _gridRect.size.width / _gridSize.width;
    _step.y = _gridRect.size.height / _gridSize.height;
    if (_grabber)
        _grabber->release();
    _grabber = new (std::nothrow) Grabber();
    if (!_grabber)
        return false;
    _grabber->attachTexture(_texture);
    // Borrowed from the cache: the program is not retained here, and the destructor does not
    // release it.
    _shaderProgram = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    // Comes last because it is virtual: an override may read the texture, flip flag, rectangle and
    // step set above.
    calculateVertexPoints();
    return true;
}

void GridBase::setActive(bool active)
{
    _active = active;
    if (!active) {
        Director* director = Director::getInstance();
        director->setProjection(director->getProjection());
    }
}

void GridBase::setTextureFlipped(bool flipped)
{
    if (_isTextureFlipped != flipped) {
        _isTextureFlipped = flipped;
        calculateVertexPoints();
    }
}

void GridBase::set2DProjection()
{
    Director* director = Director::getInstance();
    const Size size = director->getWinSizeInPixels();
    director->loadIdentityMatrix(MatrixStackType::PROJECTION);
    Mat4 orthographic;
    Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1, 1, &orthographic);
    director->multiplyMatrix(MatrixStackType::PROJECTION, orthographic);
    director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    GL::setProjectionMatrixDirty();
}

void GridBase::beforeDraw()
{
    Director* director = Director::getInstance();
    _directorProjection = director->getProjection();
    set2DProjection();
    const Size size = director->getWinSizeInPixels();
    // Matches the projection just set, so one unit is one pixel during the capture.
    glc::viewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    _grabber->beginCapture(_texture);
}

void GridBase::afterDraw(Node* /*target*/)
{
    // The capture must end before the blit, or the mesh would be drawn into the very texture it
    // samples.
    _grabber->endCapture(_texture);
    Director* director = Director::getInstance();
    director->setProjection(_directorProjection);
    director->setViewport();
    const CameraViewport& vp = Camera::getDefaultViewport();
    glc::viewport(static_cast<GLint>(vp.left), static_cast<GLint>(vp.bottom), static_cast<GLsizei>(vp.width),
                  static_cast<GLsizei>(vp.height));
    // drawMesh binds no texture itself, so the captured one has to be bound before blit.
    GL::bindTexture2D(_texture->getName());
    beforeBlit();
    blit();
    afterBlit();
}

bool GridBase::drawMesh(const std::vector<GLfloat>& vertices, const std::vector<GLfloat>& texCoordinates,
                        const std::vector<GLushort>& indices)
{
    if (!_shaderProgram || indices.empty())
        return false;
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    _shaderProgram->use();
    _shaderProgram->setUniformsForBuiltins();
    // The arrays live in client memory: no buffer may be bound.
    GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The captured picture carries premultiplied alpha.
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, vertices.data());
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoordinates.data());
    // With no element buffer bound, the last argument is a real pointer. GL reads client arrays
    // during this call, so the vectors may change once it returns.
    glc::drawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    return true;
}

} // namespace e2d
