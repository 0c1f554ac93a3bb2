/*
 * Draws a textured ribbon that trails a moving head and fades out behind it. Position setters only
 * record the head; update() then ages the stored points, drops the dead ones, appends the head if
 * it has moved far enough and refreshes the ribbon's edges and texture coordinates. draw() queues
 * a custom command whose callback sends the arrays as one triangle strip. The arrays run in
 * parallel, oldest point first, with two vertices and eight colour bytes per point, so whatever
 * moves a point must move its entries in all of them except the texture coordinates, which depend
 * on the index alone.
 */
#include "2d/draw/MotionStreak.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "math/PolylineStrip.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <new>

namespace e2d {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path)
{
    return initAutoreleased(new (std::nothrow) MotionStreak(),
                            [&](MotionStreak* made) { return made->initWithFade(fade, minSeg, stroke, color, path); });
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    return initAutoreleased(new (std::nothrow) MotionStreak(), [&](MotionStreak* made) {
        return made->initWithFade(fade, minSeg, stroke, color, texture);
    });
}

// A texture that fails to load does not fail the initialisation: the other overload still runs
// with null.
bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path)
{
    Texture2D* texture = Director::hasInstance() && Director::getInstance()->getTextureCache()
                             ? Director::getInstance()->getTextureCache()->addImage(path)
                             : nullptr;
    if (!texture)
        log("MotionStreak::initWithFade: texture '%s' could not be loaded: the ribbon draws nothing", path.c_str());
    return initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    const double interval = Director::hasInstance() ? Director::getInstance()->getAnimationInterval()
                                                    : RenderEnvironment::animationInterval();
    const float framesPerSecond = 1.0f / static_cast<float>(interval);
    // The most points that can be alive at once if one is added per frame. A fade of 2 s at an
    // interval of 0.0625 s gives 16 frames per second, so 32 points and, with the two spare ones
    // below, 34 slots.
    const double points = static_cast<double>(fade) * static_cast<double>(framesPerSecond);
    // Not positive or not a number: no ribbon can fade; too large: the
    // arrays would be unbounded.
    if (!(fade > 0.0f) || !(points < static_cast<double>(kMaxPointsLimit - 2))) {
        log("MotionStreak::initWithFade: fade %g s refused: it must be positive and need at most %u points", fade,
            kMaxPointsLimit);
        return false;
    }
    // The qualified call avoids this class's own setter, which would mark the head as placed. The
    // node itself stays at the origin, so the stored points serve directly as vertex coordinates.
    Node::setPosition(Vec2(0, 0));
    setAnchorPoint(Vec2(0, 0));
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec2(0, 0);
    _fastMode = true;
    // A minSeg of -1 asks for a fifth of the stroke. The value is then squared so that update()
    // can compare squared distances without a root: a stroke of 15 gives 3, stored as 9.
    _minSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    _minSeg *= _minSeg;
    _stroke = stroke;
    // Share of a point's life lost per second; each point starts at 1 and dies at 0.
    _fadeDelta = 1.0f / fade;
    _maxPoints = static_cast<unsigned int>(points) + 2;
    _nuPoints = 0;
    _previousNuPoints = 0;
    _pointState.assign(_maxPoints, 0.0f);
    _pointVertexes.assign(_maxPoints, Vec2(0, 0));
    _vertices.assign(_maxPoints * 2u, Vec2(0, 0));
    _texCoords.assign(_maxPoints * 2u, Tex2F(0, 0));
    // Two vertices of four bytes (red, green, blue, alpha) for each point.
    _colorPointer.assign(_maxPoints * 8u, 0);
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

MotionStreak::~MotionStreak()
{
    if (_texture)
        _texture->release();
}

void MotionStreak::setTexture(Texture2D* texture)
{
    assignRetained(_texture, texture);
}

// Recolours the points already in the ribbon as well as those to come. The loop runs over
// vertices, two per point, and skips the fourth byte so that each point keeps its fade.
void MotionStreak::tintWithColor(const Color3B& color)
{
    setColor(color);
    for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i * 4] = color.r;
        _colorPointer[i * 4 + 1] = color.g;
        _colorPointer[i * 4 + 2] = color.b;
    }
}

// Only the count drops; the arrays and the head stay, so the next update() starts a new ribbon at
// the current head.
void MotionStreak::reset()
{
    _nuPoints = 0;
}

// --- the head ------------------------------------------------------------------------

void MotionStreak::setPosition(const Vec2& position)
{
    _startingPositionInitialized = true;
    _positionR = position;
}

void MotionStreak::setPosition(float x, float y)
{
    _startingPositionInitialized = true;
    _positionR = Vec2(x, y);
}

void MotionStreak::getPosition(float* x, float* y) const
{
    *x = _positionR.x;
    *y = _positionR.y;
}

// Setting one coordinate also counts as placing the head; the other keeps its last value, 0 after
// initialisation.
void MotionStreak::setPositionX(float x)
{
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y)
{
    _startingPositionInitialized = true;
    _positionR.y = y;
}

Vec3 MotionStreak::getPosition3D() const
{
    return Vec3(_positionR.x, _positionR.y, getPositionZ());
}

// --- per frame -----------------------------------------------------------------------

void MotionStreak::update(float dt)
{
    // Until a position has been given there is no head to follow, and a ribbon started now would
    // stretch from the origin to the first real position.
    if (!_startingPositionInitialized || _maxPoints == 0)
        return;
    // From here on dt is a fraction of a point's life, not seconds.
    dt *= _fadeDelta;

    // Age the points and close the gaps left by the dead ones in place.
    unsigned int mov = 0;
    for (unsigned int i = 0; i < _nuPoints; ++i) {
        _pointState[i] -= dt;
        if (_pointState[i] <= 0.0f) {
            ++mov;
            continue;
        }
        // mov counts the dead points passed so far, so survivors slide down over them: if points 0
        // and 1 of 5 died, point 2 moves to slot 0. The target is never above the source, so
        // nothing is overwritten before it is read.
        const unsigned int newIdx = i - mov;
        if (mov > 0) {
            _pointState[newIdx] = _pointState[i];
            _pointVertexes[newIdx] = _pointVertexes[i];
            // The edge vertices move too because fast mode does not recompute those of older
            // points.
            _vertices[newIdx * 2] = _vertices[i * 2];
            _vertices[newIdx * 2 + 1] = _vertices[i * 2 + 1];
            for (unsigned int c = 0; c < 3; ++c) {
                _colorPointer[newIdx * 8 + c] = _colorPointer[i * 8 + c];
                _colorPointer[newIdx * 8 + 4 + c] = _colorPointer[i * 8 + 4 + c];
            }
        }
        // Alpha follows the remaining life, rounded down: 0.5 gives 127. It is written even when
        // nothing moved, since every survivor has aged.
        const auto alpha = static_cast<std::uint8_t>(_pointState[newIdx] * 255.0f);
        _colorPointer[newIdx * 8 + 3] = alpha;
        _colorPointer[newIdx * 8 + 7] = alpha;
    }
    _nuPoints -= mov;

    bool appendNewPoint = true;
    if (_nuPoints >= _maxPoints) {
        appendNewPoint = false;
    } else if (_nuPoints > 0) {
        auto squaredDistance = [this](const Vec2& p) {
            const float dx = p.x - _positionR.x;
            const float dy = p.y - _positionR.y;
            return dx * dx + dy * dy;
        };
        // The head must be at least the minimum distance from the last point and about 1.41 times
        // that from the one before, because doubling a squared distance multiplies the distance by
        // the root of 2. With 9 stored the limits are 3 and about 4.24.
        const bool a1 = squaredDistance(_pointVertexes[_nuPoints - 1]) < _minSeg;
        const bool a2 = _nuPoints >= 2 && squaredDistance(_pointVertexes[_nuPoints - 2]) < _minSeg * 2.0f;
        if (a1 || a2)
            appendNewPoint = false;
    }

    if (appendNewPoint) {
        const unsigned int k = _nuPoints;
        _pointVertexes[k] = _positionR;
        _pointState[k] = 1.0f;
        const Color3B& color = getDisplayedColor();
        for (unsigned int v = 0; v < 2; ++v) {
            _colorPointer[k * 8 + v * 4] = color.r;
            _colorPointer[k * 8 + v * 4 + 1] = color.g;
            _colorPointer[k * 8 + v * 4 + 2] = color.b;
            _colorPointer[k * 8 + v * 4 + 3] = 255;
        }
        // Fast mode asks for the edges of the new point alone. A single point has no direction, so
        // the first point's edges wait until the second arrives and both are made together.
        if (_fastMode) {
            if (k > 1)
                vertexLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), k, 1);
            else if (k == 1)
                vertexLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), 0, 2);
        }
        ++_nuPoints;
    }

    // Otherwise the whole outline is rebuilt each update, after ageing and appending have settled
    // the points.
    if (!_fastMode)
        vertexLineToPolygon(_pointVertexes.data(), _stroke, _vertices.data(), 0, _nuPoints);

    // The coordinates depend only on the number of points, so an unchanged count leaves them valid
    // even if the points themselves changed. Four points get 0, 0.25, 0.5 and 0.75 along the
    // ribbon.
    if (_nuPoints && _previousNuPoints != _nuPoints) {
        const float texDelta = 1.0f / static_cast<float>(_nuPoints);
        for (unsigned int i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = Tex2F(0, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = Tex2F(1, texDelta * static_cast<float>(i));
        }
        _previousNuPoints = _nuPoints;
    }
}

// --- drawing ---------------------------------------------------------------------------

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // One point gives only two vertices, too few for a triangle.
    if (_nuPoints <= 1)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    // The callback runs later, when the renderer executes the command, and uses this node and its
    // arrays as they are then; hence onDraw() tests the count again.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, std::uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (!state || _nuPoints <= 1)
        return;
    state->apply(transform);
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                            (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    GL::bindTextureWithAlpha(_texture);
    // Client memory: no buffer object may stay bound.
    if (RenderEnvironment::supportsShareableVAO())
        GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices.data());
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.data());
    // GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer.data());
    const auto count = static_cast<GLsizei>(_nuPoints * 2);
    glc::drawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

} // namespace e2d
