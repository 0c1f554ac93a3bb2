/*
 * Turns a percentage into a small vertex list over a sprite's quad and draws it. Shapes are worked
 * out in unit coordinates, (0,0) at the bottom left and (1,1) at the top right, and setVertex maps
 * each point to a position and a texture coordinate. setPercentage leads to updateProgress, which
 * picks the radial or the bar shape; draw queues a command, and onDraw later hands the list to GL.
 * The list is a cache whose length tells the update methods what can be kept, so a change of type,
 * direction or sprite empties it.
 */
#include "2d/draw/ProgressTimer.h"

#include "2d/sprites/Sprite.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace e2d {

namespace {

// The four corners clockwise from the top right, one bit pair each.
constexpr unsigned kProgressTextureCoordsBits = 0x4B;

} // namespace

// The timer comes back autoreleased, so the caller must retain it to keep it. One whose init fails
// was never handed out and is deleted outright.
ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer)
        return nullptr;
    if (!timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool ProgressTimer::initWithSprite(Sprite* sprite)
{
    if (!sprite) {
        log("ProgressTimer::initWithSprite: a null sprite refused");
        return false;
    }
    setPercentage(0.0f);
    // Emptied before setSprite, which then builds no vertices: the first new percentage does.
    _vertexData.clear();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _type = Type::RADIAL;
    _reverseDirection = false;
    setMidpoint(Vec2(0.5f, 0.5f));
    setBarChangeRate(Vec2(1.0f, 1.0f));
    setSprite(sprite);
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", sprite->getTexture()));
    return true;
}

ProgressTimer::~ProgressTimer()
{
    // Gives back the reference taken in setSprite.
    if (_sprite)
        _sprite->release();
}

void ProgressTimer::setPercentage(float percentage)
{
    // No number survives the clamp, and every vertex would be computed from it.
    if (std::isnan(percentage)) {
        log("ProgressTimer::setPercentage: nan refused: no percentage; the timer stays at %g",
            static_cast<double>(_percentage));
        return;
    }
    // Compares the value before clamping: 120 given to a timer at 100 still refreshes, 100 does
    // not.
    if (_percentage == percentage)
        return;
    _percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setType(Type type)
{
    if (type == _type)
        return;
    // The fan and the bar strips differ in length and order, and updateBar sizes only an empty
    // list, so old vertices must not carry over.
    _vertexData.clear();
    _type = type;
}

void ProgressTimer::setReverseDirection(bool reverse)
{
    if (reverse == _reverseDirection)
        return;
    _reverseDirection = reverse;
    // A forward bar needs 4 vertices and a reversed one 8, and a reversed sweep passes the corners
    // in another order.
    _vertexData.clear();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
    // With the pivot inside the unit square, the ray of updateRadial has a side in front of it to
    // meet.
    _midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setSprite(Sprite* sprite)
{
    if (!sprite) {
        log("ProgressTimer::setSprite: a null sprite refused");
        return;
    }
    if (_sprite == sprite)
        return;
    // Retained before the old sprite is released, in case the old one's end would free the new
    // one.
    sprite->retain();
    if (_sprite)
        _sprite->release();
    _sprite = sprite;
    setContentSize(_sprite->getContentSize());
    // The old vertices belong to the old quad. Without the clear, updateRadial could find the same
    // count and move only its last vertex.
    if (!_vertexData.empty()) {
        _vertexData.clear();
        updateProgress();
    }
}

void ProgressTimer::setAnchorPoint(const Vec2& anchorPoint)
{
    Node::setAnchorPoint(anchorPoint);
}

std::uint8_t ProgressTimer::getOpacity() const
{
    // The sprite is the store of opacity and colour; the node's own values answer only while there
    // is no sprite.
    return _sprite ? _sprite->getOpacity() : Node::getOpacity();
}

void ProgressTimer::setOpacity(std::uint8_t opacity)
{
    // The sprite goes first, because updateColor copies the colour out of its quad.
    if (_sprite)
        _sprite->setOpacity(opacity);
    updateColor();
}

const Color3B& ProgressTimer::getColor() const
{
    return _sprite ? _sprite->getColor() : Node::getColor();
}

void ProgressTimer::setColor(const Color3B& color)
{
    if (_sprite)
        _sprite->setColor(color);
    updateColor();
}

void ProgressTimer::updateColor()
{
    if (!_sprite || _vertexData.empty())
        return;
    // One corner's colour serves the whole list, so the shape is tinted evenly.
    const Color4B color = _sprite->getQuad().tl.colors;
    for (V2F_C4B_T2F& vertex : _vertexData)
        vertex.colors = color;
}

// --- geometry --------------------------------------------------------------------------

Tex2F ProgressTimer::textureCoordFromAlphaPoint(Vec2 alpha) const
{
    if (!_sprite)
        return Tex2F(0, 0);
    // Blends between two opposite corners of the quad: u from 0.25 to 0.75 at alpha.x 0.5 gives
    // 0.5. A v that falls as y rises works too, since min and max name corners, not an order of
    // values.
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const Vec2 max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated frame lies a quarter turn round in its texture.
    if (_sprite->isTextureRectRotated())
        std::swap(alpha.x, alpha.y);
    return Tex2F(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

Vec2 ProgressTimer::vertexFromAlphaPoint(const Vec2& alpha) const
{
    if (!_sprite)
        return Vec2(0, 0);
    // The same blend on positions: x from 0 to 80 at alpha.x 0.25 gives 20.
    const V3F_C4B_T2F_Quad& quad = _sprite->getQuad();
    const Vec2 min(quad.bl.vertices.x, quad.bl.vertices.y);
    const Vec2 max(quad.tr.vertices.x, quad.tr.vertices.y);
    return Vec2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// Each index reads two neighbouring bits, x from the higher one. Forward, 0 to 3 give (1,1),
// (1,0), (0,0), (0,1). Reversed, the pairs are read from the top down: (0,1), (0,0), (1,0), (1,1),
// which is counter-clockwise from the top left.
Vec2 ProgressTimer::boundaryTexCoord(int index) const
{
    if (index < 0 || index > 3)
        return Vec2(0, 0);
    auto bit = [](int n) { return static_cast<float>((kProgressTextureCoordsBits >> n) & 1u); };
    if (_reverseDirection)
        return Vec2(bit(7 - (index << 1)), bit(7 - ((index << 1) + 1)));
    return Vec2(bit((index << 1) + 1), bit(index << 1));
}

// The index must be below the list's size. The colour is left alone, so a freshly assigned list
// also needs updateColor.
void ProgressTimer::setVertex(std::size_t index, const Vec2& alpha)
{
    _vertexData[index].vertices = vertexFromAlphaPoint(alpha);
    _vertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
}

void ProgressTimer::updateProgress()
{
    switch (_type) {
    case Type::RADIAL:
        updateRadial();
        break;
    case Type::BAR:
        updateBar();
        break;
    }
}

// Sends a ray from the midpoint at the sweep angle, finds the side it meets and builds a triangle
// fan: midpoint, top middle, the corners passed, the hit. At 25 per cent, forward, with a centred
// midpoint, the ray points right and meets side 1 at (1, 0.5); one corner, (1,1), is passed and
// the fan has 4 vertices.
void ProgressTimer::updateRadial()
{
    if (!_sprite)
        return;
    const float alpha = _percentage / 100.0f;
    // Positive angles turn counter-clockwise, so the clockwise sweep takes 1 - alpha: 25 per cent
    // is a turn of 270 degrees.
    const float angle = 2.0f * static_cast<float>(M_PI) * (_reverseDirection ? alpha : 1.0f - alpha);
    const Vec2 topMid(_midpoint.x, 1.0f);
    const Vec2 percentagePt = topMid.rotateByAngle(_midpoint, angle);

    int index = 0;
    Vec2 hit;
    // At both ends the ray points straight up, where the first and the last edge meet, so the
    // index is set by hand: 0 gives a fan of no area, 4 a fan round all four corners.
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        float minT = FLT_MAX;
        for (int i = 0; i <= 4; ++i) {
            const int pIndex = (i + 3) % 4;
            Vec2 edgeA = boundaryTexCoord(i % 4);
            Vec2 edgeB = boundaryTexCoord(pIndex);
            // The top edge is split at topMid: its two halves are the first
            // and the last edge of the sweep.
            if (i == 0)
                edgeB = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            else if (i == 4)
                edgeA = edgeA + (edgeB - edgeA) * (1.0f - _midpoint.x);
            float s = 0.0f;
            float t = 0.0f;
            if (!Vec2::isLineIntersect(edgeA, edgeB, _midpoint, percentagePt, &s, &t))
                continue;
            // Both halves of the top lie on one line, so only s tells which was hit. For the other
            // sides the smallest t in front of the midpoint decides.
            if ((i == 0 || i == 4) && !(s >= 0.0f && s <= 1.0f))
                continue;
            if (t >= 0.0f && t < minT) {
                minT = t;
                index = i;
            }
        }
        hit = _midpoint + (percentagePt - _midpoint) * minT;
    }

    const std::size_t count = static_cast<std::size_t>(index) + 3;
    // An equal count means the same corners are passed, so only the last vertex has to move. A new
    // count rebuilds the list, and assign wipes the colours, hence updateColor.
    if (_vertexData.size() != count) {
        _vertexData.assign(count, V2F_C4B_T2F{});
        updateColor();
        setVertex(0, _midpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i)
            setVertex(static_cast<std::size_t>(i) + 2, boundaryTexCoord(i));
    }
    setVertex(count - 1, hit);
}

// Spans the midpoint by half the visible share on each side. With rate (1,0), midpoint (0,0.5) and
// 25 per cent the offset is (0.125,0.5): x runs from -0.125 to 0.125, is slid to 0 to 0.25, and y
// stays full.
void ProgressTimer::updateBar()
{
    if (!_sprite)
        return;
    const float alpha = _percentage / 100.0f;
    const Vec2 offset = Vec2((1.0f - _barChangeRate.x) + alpha * _barChangeRate.x,
                             (1.0f - _barChangeRate.y) + alpha * _barChangeRate.y) *
                        0.5f;
    Vec2 min = _midpoint - offset;
    Vec2 max = _midpoint + offset;
    // Slides the span on one axis back inside 0 to 1, keeping its length.
    auto slideInside = [](float& low, float& high) {
        if (low < 0.0f) {
            high += -low;
            low = 0.0f;
        }
        if (high > 1.0f) {
            low -= high - 1.0f;
            high = 1.0f;
        }
    };
    slideInside(min.x, max.x);
    slideInside(min.y, max.y);

    if (!_reverseDirection) {
        // Changes of type or direction empty the list, so one with content already has the right
        // length.
        if (_vertexData.empty())
            _vertexData.assign(4, V2F_C4B_T2F{});
        setVertex(0, Vec2(min.x, max.y));
        setVertex(1, Vec2(min.x, min.y));
        setVertex(2, Vec2(max.x, max.y));
        setVertex(3, Vec2(max.x, min.y));
    } else {
        // Two strips of four: 0 to 3 run from the left edge to the span, 4 to 7 from the span to
        // the right edge. The outer vertices never move and are written once.
        if (_vertexData.empty()) {
            _vertexData.assign(8, V2F_C4B_T2F{});
            setVertex(0, Vec2(0, 1));
            setVertex(1, Vec2(0, 0));
            setVertex(6, Vec2(1, 1));
            setVertex(7, Vec2(1, 0));
        }
        setVertex(2, Vec2(min.x, max.y));
        setVertex(3, Vec2(min.x, min.y));
        setVertex(4, Vec2(max.x, max.y));
        setVertex(5, Vec2(max.x, min.y));
    }
    updateColor();
}

// --- drawing ---------------------------------------------------------------------------

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_vertexData.empty() || !_sprite)
        return;
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    _drawFlags = flags;
    // Set once: the lambda holds only this and reads the stored transform when it runs, so the
    // timer must live until then.
    if (!_customCommand.func)
        _customCommand.func = [this] { onDraw(_drawTransform, _drawFlags); };
    renderer->addCommand(&_customCommand);
}

void ProgressTimer::onDraw(const Mat4& transform, std::uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    // Tested again, since the list may have been emptied between queueing and running.
    if (!state || !_sprite || _vertexData.empty())
        return;
    state->apply(transform);
    const BlendFunc& blend = _sprite->getBlendFunc();
    GL::blendFunc(blend.src, blend.dst);
    GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                            (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    GL::bindTextureWithAlpha(_sprite->getTexture());
    // Client memory: no buffer object may stay bound.
    if (RenderEnvironment::supportsShareableVAO())
        GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const std::uint8_t*>(_vertexData.data());
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                             base + offsetof(V2F_C4B_T2F, vertices));
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                             base + offsetof(V2F_C4B_T2F, texCoords));
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                             base + offsetof(V2F_C4B_T2F, colors));
    const auto count = static_cast<GLsizei>(_vertexData.size());
    int draws = 0;
    if (_type == Type::RADIAL) {
        // Vertex 0, the midpoint, is the hub of the fan.
        glc::drawArrays(GL_TRIANGLE_FAN, 0, count);
        draws = 1;
    } else if (!_reverseDirection) {
        glc::drawArrays(GL_TRIANGLE_STRIP, 0, count);
        draws = 1;
    } else {
        // Drawn apart because a single strip over all eight would fill the gap between the two
        // parts.
        glc::drawArrays(GL_TRIANGLE_STRIP, 0, count / 2);
        glc::drawArrays(GL_TRIANGLE_STRIP, 4, count / 2);
        draws = 2;
    }
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(draws);
        renderer->addDrawnVertices(count);
    }
}

} // namespace e2d
