/*
 * Collects shapes in three vertex arrays in main memory, one each for triangles, GL points and GL
 * lines, and draws every non-empty array through its own custom command. A shape method reserves
 * room, appends its vertices, raises the count and sets the dirty flag; the upload to the buffer
 * object waits until the command runs. Outlines and curves become vertex pairs in drawPoly or
 * drawLine, while filled polygons, rectangles and circles go through drawPolygon. Shapes stay from
 * frame to frame until clear resets the counts. init must run before the first draw, as it creates
 * the buffer objects.
 */
#include "2d/draw/DrawNode.h"

#include "2d/draw/CurveSampling.h"
#include "2d/motion/PointArray.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

namespace {

// Points the three attributes at a bound buffer object (stride 20).
void bindDrawNodeVertices(GLuint vbo, GLint texCoordLocation)
{
    // The buffer has to be bound first: each attribute pointer call records the buffer bound at
    // that moment, and its last argument is then a byte offset into that buffer. GL_TRUE on the
    // colour maps bytes 0..255 to 0..1.
    glc::bindBuffer(GL_ARRAY_BUFFER, vbo);
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, vertices)));
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V2F_C4B_T2F),
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, colors)));
    glc::vertexAttribPointer(static_cast<GLuint>(texCoordLocation), 2, GL_FLOAT, GL_FALSE, sizeof(V2F_C4B_T2F),
                             reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, texCoords)));
}

// 4 Mi vertices (80 MiB) per buffer: far past any sensible shape, and the
// byte counts stay well inside a GLsizeiptr and an int.
constexpr int kDrawNodeMaxVertices = 1 << 22;
// Keeps segments + 2 from overflowing and the outlines within the line buffer: a circle with
// 1048576 segments and a centre line needs 2097156 vertices, about half of what a buffer may hold.
constexpr unsigned int kDrawNodeMaxSegments = 1u << 20;

// Turns the vector a quarter turn, keeping its length: (3, 4) becomes (-4, 3).
Vec2 drawNodePerp(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

Vec2 drawNodeUnit(const Vec2& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A vector of almost no length is returned as it is, which avoids a division by zero. Callers
    // then get a normal of about zero, and the geometry built on it collapses to a point.
    if (length < 2e-37f)
        return v;
    return Vec2(v.x / length, v.y / length);
}

float drawNodeDot(const Vec2& a, const Vec2& b)
{
    return a.x * b.x + a.y * b.y;
}

Color4B drawNodeColor(const Color4F& c)
{
    // Clamping comes first because converting a float outside the range of the byte type is
    // undefined. The cast rounds down, so 0.5 becomes 127.
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    return Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

V2F_C4B_T2F drawNodeVertex(const Vec2& position, const Color4B& color, const Tex2F& texCoords)
{
    V2F_C4B_T2F v;
    v.vertices = position;
    v.colors = color;
    v.texCoords = texCoords;
    return v;
}

Tex2F drawNodeTex(const Vec2& v)
{
    return Tex2F(v.x, v.y);
}

bool drawNodeSegmentsAccepted(const char* operation, unsigned int segments)
{
    // Zero is refused because the samplers and the circle methods divide by the segment count.
    if (segments == 0 || segments > kDrawNodeMaxSegments) {
        log("DrawNode::%s: %u segments refused: they must lie in 1..%u", operation, segments, kDrawNodeMaxSegments);
        return false;
    }
    return true;
}

// Grows one buffer by the larger of its capacity and the shortfall.
bool drawNodeGrow(V2F_C4B_T2F** buffer, int* capacity, int used, int count, const char* name)
{
    // The room left is compared instead of the sum used + count, which could overflow an int for a
    // huge count.
    if (count < 0 || count > kDrawNodeMaxVertices - used) {
        log("DrawNode: %d more %s vertices refused: a buffer holds at most %d", count, name, kDrawNodeMaxVertices);
        return false;
    }
    if (used + count <= *capacity)
        return true;
    // Adding at least count is enough because used never exceeds the capacity. With 512 slots, 510
    // of them used, a request for 6 grows the buffer to 1024 and a request for 2000 to 2512.
    const int newCapacity = std::min(*capacity + std::max(*capacity, count), kDrawNodeMaxVertices);
    // realloc acts as malloc while the buffer is still null. When it fails, the old block stays
    // valid and the caller's pointer and capacity are untouched, so the shapes collected so far
    // survive.
    auto* grown = static_cast<V2F_C4B_T2F*>(std::realloc(*buffer, sizeof(V2F_C4B_T2F) * newCapacity));
    if (!grown) {
        log("DrawNode: growing the %s buffer to %d vertices failed", name, newCapacity);
        return false;
    }
    // The whole capacity is uploaded: give the unused tail defined bytes.
    std::fill(grown + *capacity, grown + newCapacity, drawNodeVertex(Vec2(0, 0), Color4B(0, 0, 0, 0), Tex2F(0, 0)));
    *buffer = grown;
    *capacity = newCapacity;
    return true;
}

} // namespace

DrawNode* DrawNode::create(float defaultLineWidth)
{
    return initAutoreleased(new (std::nothrow) DrawNode(defaultLineWidth));
}

DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth), _defaultLineWidth(lineWidth) {}

DrawNode::~DrawNode()
{
    // The arrays come from realloc, so they go back through free, which accepts null if init never
    // ran.
    std::free(_buffer);
    std::free(_bufferGLPoint);
    std::free(_bufferGLLine);
    for (GLuint* vbo : {&_vbo, &_vboGLPoint, &_vboGLLine})
        if (*vbo)
            glc::deleteBuffers(1, vbo);
    if (_usesVAO) {
        // Binding 0 first makes sure that none of the three is current while it is deleted.
        GL::bindVAO(0);
        for (GLuint* vao : {&_vao, &_vaoGLPoint, &_vaoGLLine})
            if (*vao)
                glc::deleteVertexArrays(1, vao);
    }
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionLengthTextureColor"));
    if (GLProgram* program = getGLProgramState() ? getGLProgramState()->getGLProgram() : nullptr) {
        // The program names its texture coordinates in lower case, outside
        // the standard bindings: ask where the linker put them.
        GLint location = program->getAttribLocation("a_texcoord");
        // A negative location means that the program has no such attribute; _texCoordLocation then
        // keeps the value it had.
        if (location >= 0)
            _texCoordLocation = location;
    }
    ensureCapacity(512);
    ensureCapacityGLPoint(64);
    ensureCapacityGLLine(256);

    // Must be set before setupBuffer, which reads it to decide whether to create vertex arrays.
    // The submit step and the destructor follow the same flag.
    _usesVAO = RenderEnvironment::supportsShareableVAO();
    setupBuffer(&_vao, &_vbo, _bufferCapacity, _buffer, _texCoordLocation);
    setupBuffer(&_vaoGLLine, &_vboGLLine, _bufferCapacityGLLine, _bufferGLLine, _texCoordLocation);
    // Points are drawn with a different program, so their texture coordinate uses the standard
    // location. onDrawGLPoint passes the same one, and the two must stay in step.
    setupBuffer(&_vaoGLPoint, &_vboGLPoint, _bufferCapacityGLPoint, _bufferGLPoint, GLProgram::VERTEX_ATTRIB_TEX_COORD);
    if (_usesVAO)
        GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    return true;
}

void DrawNode::setupBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* data, GLint texCoordLocation)
{
    if (_usesVAO) {
        // The vertex array remembers the enabled attributes and their pointers, so later draws
        // need only bind it. Without vertex arrays this setup is left to drawNodeSubmit, which
        // repeats it for each draw.
        glc::genVertexArrays(1, vao);
        GL::bindVAO(*vao);
    }
    glc::genBuffers(1, vbo);
    glc::bindBuffer(GL_ARRAY_BUFFER, *vbo);
    glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * capacity), data, GL_STREAM_DRAW);
    if (_usesVAO) {
        glc::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glc::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glc::enableVertexAttribArray(static_cast<GLuint>(texCoordLocation));
        bindVertexData(*vbo, texCoordLocation);
    }
}

// Points the three attributes at a bound buffer object (stride 20).
void DrawNode::bindVertexData(GLuint vbo, GLint texCoordLocation)
{
    bindDrawNodeVertices(vbo, texCoordLocation);
}

// The count is the number of vertices about to be added, not a total. On false the array is
// unchanged, and the caller must return without writing. On true the array may have moved, so
// pointers into it have to be taken after this call. The point and line versions follow the same
// rules.
bool DrawNode::ensureCapacity(int count)
{
    return drawNodeGrow(&_buffer, &_bufferCapacity, _bufferCount, count, "triangle");
}

bool DrawNode::ensureCapacityGLPoint(int count)
{
    return drawNodeGrow(&_bufferGLPoint, &_bufferCapacityGLPoint, _bufferCountGLPoint, count, "point");
}

bool DrawNode::ensureCapacityGLLine(int count)
{
    return drawNodeGrow(&_bufferGLLine, &_bufferCapacityGLLine, _bufferCountGLLine, count, "line");
}

// --- rendering -----------------------------------------------------------------------

void DrawNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (_bufferCount) {
        _customCommand.init(_globalZOrder, transform, flags);
        // The function holds copies of the transform and flags, so it does not depend on the
        // caller's references. The node itself is captured by pointer and must still exist when
        // the command runs. Vertex counts are read only then, so shapes added in between are drawn
        // too.
        _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
        renderer->addCommand(&_customCommand);
    }
    if (_bufferCountGLPoint) {
        _customCommandGLPoint.init(_globalZOrder, transform, flags);
        _customCommandGLPoint.func = [this, transform, flags] { onDrawGLPoint(transform, flags); };
        renderer->addCommand(&_customCommandGLPoint);
    }
    if (_bufferCountGLLine) {
        _customCommandGLLine.init(_globalZOrder, transform, flags);
        _customCommandGLLine.func = [this, transform, flags] { onDrawGLLine(transform, flags); };
        renderer->addCommand(&_customCommandGLLine);
    }
}

namespace {

// Uploads when dirty, binds the vertex data, draws, unbinds, counts.
void drawNodeSubmit(GLenum mode, GLuint vao, GLuint vbo, bool usesVAO, bool* dirty, const V2F_C4B_T2F* data,
                    int capacity, int count, GLint texCoordLocation)
{
    // The flag belongs to one array, so adding a line does not upload the triangles again.
    // bufferData sets a new store sized to the full capacity, which is why growth of the array
    // needs no separate handling here.
    if (*dirty) {
        glc::bindBuffer(GL_ARRAY_BUFFER, vbo);
        glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F) * capacity), data, GL_STREAM_DRAW);
        *dirty = false;
    }
    if (usesVAO) {
        GL::bindVAO(vao);
    } else {
        // Each attribute location is one bit in the mask. Without a vertex array the pointers are
        // global state that other drawing may have changed, so they are set again for every draw.
        GL::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                (1u << static_cast<unsigned>(texCoordLocation)));
        bindDrawNodeVertices(vbo, texCoordLocation);
    }
    // Only the first count vertices are drawn; the rest of the uploaded capacity is spare room.
    glc::drawArrays(mode, 0, count);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    if (usesVAO)
        GL::bindVAO(0);
    // The renderer is needed here only for the statistics, so without one the draw still happens.
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count);
    }
}

// Makes the named program current for the GL line or point buffer: the
// transform, the node's opacity as "u_alpha" and its blending. Null when the
// program is missing.
GLProgram* useLineOrPointProgram(const char* name, const Mat4& transform, std::uint8_t opacity,
                                 const BlendFunc& blendFunc)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache ? cache->getGLProgram(name) : nullptr;
    if (!program)
        return nullptr;
    // Uniform values go to the program in use, so this has to come before they are set.
    program->use();
    program->setUniformsForBuiltins(transform);
    program->setUniformLocationWith1f(program->getUniformLocation("u_alpha"), static_cast<float>(opacity) / 255.0f);
    GL::blendFunc(blendFunc.src, blendFunc.dst);
    return program;
}

} // namespace

void DrawNode::onDraw(const Mat4& transform, std::uint32_t /*flags*/)
{
    // Triangles use the program state held by the node, so replacing that state changes how they
    // are drawn. Lines and points look up their programs by name and are not affected.
    GLProgramState* state = getGLProgramState();
    if (!state)
        return;
    state->setUniformFloat("u_alpha", static_cast<float>(_displayedOpacity) / 255.0f);
    state->apply(transform);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    drawNodeSubmit(GL_TRIANGLES, _vao, _vbo, _usesVAO, &_dirty, _buffer, _bufferCapacity, _bufferCount,
                   _texCoordLocation);
}

void DrawNode::onDrawGLLine(const Mat4& transform, std::uint32_t /*flags*/)
{
    if (!useLineOrPointProgram("ShaderPositionLengthTextureColor", transform, _displayedOpacity, _blendFunc))
        return;
    // The width is applied when the command runs, not stored with each vertex, so all lines of the
    // node share the latest value.
    glc::lineWidth(_lineWidth);
    drawNodeSubmit(GL_LINES, _vaoGLLine, _vboGLLine, _usesVAO, &_dirtyGLLine, _bufferGLLine, _bufferCapacityGLLine,
                   _bufferCountGLLine, _texCoordLocation);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, std::uint32_t /*flags*/)
{
    if (!useLineOrPointProgram("ShaderPositionColorTexAsPointsize", transform, _displayedOpacity, _blendFunc))
        return;
    drawNodeSubmit(GL_POINTS, _vaoGLPoint, _vboGLPoint, _usesVAO, &_dirtyGLPoint, _bufferGLPoint,
                   _bufferCapacityGLPoint, _bufferCountGLPoint, GLProgram::VERTEX_ATTRIB_TEX_COORD);
}

// --- points and lines ------------------------------------------------------------------

void DrawNode::drawPoint(const Vec2& position, float pointSize, const Color4F& color)
{
    if (!ensureCapacityGLPoint(1))
        return;
    // The point size travels in the first texture coordinate, which lets points of different sizes
    // share one buffer and one draw call.
    _bufferGLPoint[_bufferCountGLPoint++] = drawNodeVertex(position, drawNodeColor(color), Tex2F(pointSize, 0));
    _dirtyGLPoint = true;
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color)
{
    drawPoints(position, numberOfPoints, 1.0f, color);
}

void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color)
{
    if (!position || numberOfPoints == 0 || numberOfPoints > static_cast<unsigned>(kDrawNodeMaxVertices)) {
        log("DrawNode::drawPoints: %u points refused", numberOfPoints);
        return;
    }
    // Room for all points is reserved in one step, so either the whole set is added or none of it.
    if (!ensureCapacityGLPoint(static_cast<int>(numberOfPoints)))
        return;
    const Color4B c = drawNodeColor(color);
    for (unsigned int i = 0; i < numberOfPoints; ++i)
        _bufferGLPoint[_bufferCountGLPoint++] = drawNodeVertex(position[i], c, Tex2F(pointSize, 0));
    _dirtyGLPoint = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    if (!ensureCapacityGLLine(2))
        return;
    const Color4B c = drawNodeColor(color);
    _bufferGLLine[_bufferCountGLLine++] = drawNodeVertex(origin, c, Tex2F(0, 0));
    _bufferGLLine[_bufferCountGLLine++] = drawNodeVertex(destination, c, Tex2F(0, 0));
    _dirtyGLLine = true;
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // The corners are visited in order around the rectangle: from (0, 0) to (4, 3) the path is (0,
    // 0), (4, 0), (4, 3), (0, 3) and back. Lines share no vertices, so four corners take eight.
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color)
{
    drawLine(p1, p2, color);
    drawLine(p2, p3, color);
    drawLine(p3, p4, color);
    drawLine(p4, p1, color);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color)
{
    // Half the buffer limit, because a closed outline takes two vertices for each point.
    if (!poli || numberOfPoints == 0 || numberOfPoints > static_cast<unsigned>(kDrawNodeMaxVertices / 2)) {
        log("DrawNode::drawPoly: %u points refused", numberOfPoints);
        return;
    }
    const int count = static_cast<int>(numberOfPoints);
    // Four points need 8 vertices when closed and 6 when open. A single open point needs none, so
    // nothing is drawn.
    const int vertexCount = closePolygon ? 2 * count : 2 * (count - 1);
    if (!ensureCapacityGLLine(vertexCount))
        return;
    const Color4B c = drawNodeColor(color);
    V2F_C4B_T2F* point = _bufferGLLine + _bufferCountGLLine;
    for (int i = 0; i < count - 1; ++i) {
        *point++ = drawNodeVertex(poli[i], c, Tex2F(0, 0));
        *point++ = drawNodeVertex(poli[i + 1], c, Tex2F(0, 0));
    }
    if (closePolygon) {
        *point++ = drawNodeVertex(poli[count - 1], c, Tex2F(0, 0));
        *point++ = drawNodeVertex(poli[0], c, Tex2F(0, 0));
    }
    _bufferCountGLLine += vertexCount;
    _dirtyGLLine = true;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color)
{
    if (!drawNodeSegmentsAccepted("drawCircle", segments))
        return;
    // Room for segments + 1 points on the rim and one for the centre.
    auto* vertices = new (std::nothrow) Vec2[segments + 2];
    if (!vertices)
        return;
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    // The inclusive bound repeats the starting point after a full turn, so the ring is complete
    // before the path goes on to the centre. With 4 segments that makes 5 rim points, plus the
    // centre if asked for.
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = step * static_cast<float>(i) + angle;
        // The scale is applied after the rotation, so the axes of an ellipse stay along x and y
        // whatever the angle; the angle only moves the starting point along the rim.
        vertices[i] = Vec2(radius * std::cos(rads) * scaleX + center.x, radius * std::sin(rads) * scaleY + center.y);
    }
    if (drawLineToCenter) {
        vertices[segments + 1] = center;
        drawPoly(vertices, segments + 2, true, color);
    } else {
        drawPoly(vertices, segments + 1, true, color);
    }
    delete[] vertices;
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          const Color4F& color)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                              const Color4F& color)
{
    if (!drawNodeSegmentsAccepted("drawQuadBezier", segments))
        return;
    const std::vector<Vec2> vertices = curves::quadBezier(origin, control, destination, segments);
    // The curve is left open, so n segments give n + 1 points and n lines.
    drawPoly(vertices.data(), segments + 1, false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                               unsigned int segments, const Color4F& color)
{
    if (!drawNodeSegmentsAccepted("drawCubicBezier", segments))
        return;
    const std::vector<Vec2> vertices = curves::cubicBezier(origin, control1, control2, destination, segments);
    drawPoly(vertices.data(), segments + 1, false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color)
{
    // An empty array must be stopped here, because the sampler divides by the number of control
    // points.
    if (!config || config->count() == 0) {
        log("DrawNode::drawCardinalSpline: a spline without control points refused");
        return;
    }
    if (!drawNodeSegmentsAccepted("drawCardinalSpline", segments))
        return;
    const std::vector<Vec2> vertices = curves::cardinalSpline(*config, tension, segments);
    drawPoly(vertices.data(), segments + 1, false, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color)
{
    // Shares all checks with drawCardinalSpline, so a refusal is logged under that name.
    drawCardinalSpline(points, 0.5f, segments, color);
}

// --- triangles ---------------------------------------------------------------------------

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color)
{
    if (!ensureCapacity(6))
        return;
    const Color4B c = drawNodeColor(color);
    // The square has sides of twice the radius. Its texture coordinates run from -1 to 1, so their
    // length is 1 at the given radius and about 1.41 in the corners, which gives the program a
    // distance from the centre to work with.
    const V2F_C4B_T2F a = drawNodeVertex(Vec2(pos.x - radius, pos.y - radius), c, Tex2F(-1, -1));
    const V2F_C4B_T2F b = drawNodeVertex(Vec2(pos.x - radius, pos.y + radius), c, Tex2F(-1, 1));
    const V2F_C4B_T2F d3 = drawNodeVertex(Vec2(pos.x + radius, pos.y + radius), c, Tex2F(1, 1));
    const V2F_C4B_T2F d = drawNodeVertex(Vec2(pos.x + radius, pos.y - radius), c, Tex2F(1, -1));
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    out[0] = a;
    out[1] = b;
    out[2] = d3;
    out[3] = a;
    out[4] = d3;
    out[5] = d;
    _bufferCount += 6;
    _dirty = true;
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    if (!ensureCapacity(18))
        return;
    const Color4B c = drawNodeColor(color);
    const Vec2 a = from;
    const Vec2 b = to;
    // Here n is the unit normal of the segment and t points from the far end back to the start.
    // From (0, 0) to (10, 0) with radius 1, n is (0, 1) and t is (-1, 0), so v0 is (11, -1) and v7
    // is (-1, 1): the shape reaches one radius past both ends. If both ends coincide, n and t are
    // zero and every vertex falls on the same point.
    const Vec2 n = drawNodeUnit(drawNodePerp(b - a));
    const Vec2 t = drawNodePerp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 v0 = b - (nw + tw);
    const Vec2 v1 = b + (nw - tw);
    const Vec2 v2 = b - nw;
    const Vec2 v3 = b + nw;
    const Vec2 v4 = a - nw;
    const Vec2 v5 = a + nw;
    const Vec2 v6 = a - (nw - tw);
    const Vec2 v7 = a + (nw + tw);
    const Vec2 negN = n * -1.0f;
    // The first two triangles form the cap at b, the middle two the body and the last two the cap
    // at a. Texture coordinates have length 1 along the sides and grow towards the outer corners,
    // as in drawDot.
    const V2F_C4B_T2F triangles[18] = {
        drawNodeVertex(v0, c, drawNodeTex((n + t) * -1.0f)),
        drawNodeVertex(v1, c, drawNodeTex(n - t)),
        drawNodeVertex(v2, c, drawNodeTex(negN)),

        drawNodeVertex(v3, c, drawNodeTex(n)),
        drawNodeVertex(v1, c, drawNodeTex(n - t)),
        drawNodeVertex(v2, c, drawNodeTex(negN)),

        drawNodeVertex(v3, c, drawNodeTex(n)),
        drawNodeVertex(v4, c, drawNodeTex(negN)),
        drawNodeVertex(v2, c, drawNodeTex(negN)),

        drawNodeVertex(v3, c, drawNodeTex(n)),
        drawNodeVertex(v4, c, drawNodeTex(negN)),
        drawNodeVertex(v5, c, drawNodeTex(n)),

        drawNodeVertex(v6, c, drawNodeTex(t - n)),
        drawNodeVertex(v4, c, drawNodeTex(negN)),
        drawNodeVertex(v5, c, drawNodeTex(n)),

        drawNodeVertex(v6, c, drawNodeTex(t - n)),
        drawNodeVertex(v7, c, drawNodeTex(n + t)),
        drawNodeVertex(v5, c, drawNodeTex(n)),
    };
    std::copy(triangles, triangles + 18, _buffer + _bufferCount);
    _bufferCount += 18;
    _dirty = true;
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    // Fewer corners would reserve a negative number of vertices.
    if (!verts || count < 3 || count > kDrawNodeMaxVertices / 9) {
        log("DrawNode::drawPolygon: %d corners refused: give 3..%d", count, kDrawNodeMaxVertices / 9);
        return;
    }
    const bool outline = borderWidth > 0.0f && borderColor.a > 0.0f;
    // The fill takes count - 2 triangles and the border two per edge. For 4 corners that is 6
    // vertices without a border and 6 + 24 = 30 with one.
    const int vertexCount = outline ? 3 * (3 * count - 2) : 3 * (count - 2);
    if (!ensureCapacity(vertexCount))
        return;
    V2F_C4B_T2F* cursor = _buffer + _bufferCount;
    const Color4B fill = drawNodeColor(fillColor);
    // The fill is a fan around the first corner, so it suits convex polygons; in a concave one the
    // triangles may cover area outside the outline.
    for (int i = 0; i < count - 2; ++i) {
        *cursor++ = drawNodeVertex(verts[0], fill, Tex2F(0, 0));
        *cursor++ = drawNodeVertex(verts[i + 1], fill, Tex2F(0, 0));
        *cursor++ = drawNodeVertex(verts[i + 2], fill, Tex2F(0, 0));
    }
    if (outline) {
        struct ExtrudeVerts {
            Vec2 offset;
            Vec2 n;
        };
        auto* extrude = new (std::nothrow) ExtrudeVerts[static_cast<std::size_t>(count)]();
        if (!extrude) {
            // Keep what is consistent: the fill only.
            _bufferCount += 3 * (count - 2);
            _dirty = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            // Adding count keeps the remainder from going negative: for corner 0 of 4 this picks
            // corner 3.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 n1 = drawNodeUnit(drawNodePerp(v1 - v0));
            const Vec2 n2 = drawNodeUnit(drawNodePerp(v2 - v1));
            // Scales the sum of both edge normals so that the offset lies one unit from each edge
            // line. On a straight run the sum is twice the normal and is halved; at a right angle
            // the dot product is 0 and the offset is about 1.41 long. Sharper corners reach
            // further.
            extrude[i].offset = (n1 + n2) * (1.0f / (drawNodeDot(n1, n2) + 1.0f));
            extrude[i].n = n2;
        }
        const Color4B border = drawNodeColor(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 v0 = verts[i];
            const Vec2 v1 = verts[j];
            const Vec2 n0 = extrude[i].n;
            const Vec2 offset0 = extrude[i].offset;
            const Vec2 offset1 = extrude[j].offset;
            // The border extends borderWidth to both sides of the edge, so it is twice that value
            // thick. As both sides are covered, the winding of the corners does not matter.
            // Neighbouring edges use the same offset at their common corner and meet without a
            // gap.
            const Vec2 inner0 = v0 - offset0 * borderWidth;
            const Vec2 inner1 = v1 - offset1 * borderWidth;
            const Vec2 outer0 = v0 + offset0 * borderWidth;
            const Vec2 outer1 = v1 + offset1 * borderWidth;
            *cursor++ = drawNodeVertex(inner0, border, drawNodeTex(n0 * -1.0f));
            *cursor++ = drawNodeVertex(inner1, border, drawNodeTex(n0 * -1.0f));
            *cursor++ = drawNodeVertex(outer1, border, drawNodeTex(n0));
            *cursor++ = drawNodeVertex(inner0, border, drawNodeTex(n0 * -1.0f));
            *cursor++ = drawNodeVertex(outer0, border, drawNodeTex(n0));
            *cursor++ = drawNodeVertex(outer1, border, drawNodeTex(n0));
        }
        delete[] extrude;
    }
    // The count rises only after all vertices are written, and by exactly the number reserved
    // above.
    _bufferCount += vertexCount;
    _dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color)
{
    // A number too large for the buffer becomes -1, which drawPolygon refuses and logs; a plain
    // cast of a huge value to int could come out as a small, acceptable count.
    const int count =
        numberOfPoints > static_cast<unsigned>(kDrawNodeMaxVertices) ? -1 : static_cast<int>(numberOfPoints);
    drawPolygon(poli, count, color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color)
{
    if (!drawNodeSegmentsAccepted("drawSolidCircle", segments))
        return;
    // Unlike the outline, the starting point is not repeated, since the fan in drawPolygon closes
    // the shape itself: 4 segments give 4 corners and two triangles. drawPolygon also narrows the
    // accepted range, refusing 1 or 2 segments and more than 466033.
    auto* vertices = new (std::nothrow) Vec2[segments];
    if (!vertices)
        return;
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        const float rads = step * static_cast<float>(i) + angle;
        vertices[i] = Vec2(radius * std::cos(rads) * scaleX + center.x, radius * std::sin(rads) * scaleY + center.y);
    }
    drawPolygon(vertices, static_cast<int>(segments), color, 0.0f, Color4F(0, 0, 0, 0));
    delete[] vertices;
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color)
{
    if (!ensureCapacity(3))
        return;
    const Color4B c = drawNodeColor(color);
    _buffer[_bufferCount++] = drawNodeVertex(p1, c, Tex2F(0, 0));
    _buffer[_bufferCount++] = drawNodeVertex(p2, c, Tex2F(0, 0));
    _buffer[_bufferCount++] = drawNodeVertex(p3, c, Tex2F(0, 0));
    _dirty = true;
}

void DrawNode::clear()
{
    // Only the counts are reset. The arrays keep their capacity, so filling the node again with as
    // many vertices needs no allocation.
    _bufferCount = _bufferCountGLPoint = _bufferCountGLLine = 0;
    _dirty = _dirtyGLPoint = _dirtyGLLine = true;
    // Brings back the width given at construction, dropping later changes to _lineWidth.
    _lineWidth = _defaultLineWidth;
}

} // namespace e2d
