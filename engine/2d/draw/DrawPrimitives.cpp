/*
 * Draws outlines, fills, points and curves straight from client memory. The public shape functions
 * check their counts, build a temporary vertex array where one is needed and end in drawArray,
 * which fetches the program on first use, sets its uniforms and issues one GL draw. One
 * function-local state object holds the program, colour and point size between calls, so a colour
 * set by one caller stays in force for the next. The fills that take their own colour bypass the
 * shared one.
 */
#include "2d/draw/DrawPrimitives.h"

#include "2d/draw/CurveSampling.h"
#include "2d/motion/PointArray.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

#include <cmath>
#include <new>

namespace e2d {
namespace DrawPrimitives {

namespace {

// Segment counts above this are refused: their arrays would not fit the
// draw's signed count anyway, and no outline needs that many.
constexpr unsigned int kDrawPrimitivesMaxSegments = 1u << 20;

// The two locations belong to the held program and are looked up again whenever lazyInit fetches
// it. Colour and point size do not depend on the program and outlive free().
struct DrawPrimitivesState {
    bool initialized = false;
    GLProgram* program = nullptr;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    Color4F color = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    float pointSize = 1.0f;
};

DrawPrimitivesState& drawPrimitivesState()
{
    static DrawPrimitivesState state;
    return state;
}

// Fetches the program once and retains it, so the pointer stays valid until free() releases it. On
// failure initialized stays false, so each later draw tries the cache again and logs again.
bool lazyInit()
{
    DrawPrimitivesState& s = drawPrimitivesState();
    if (!s.initialized) {
        GLProgramCache* cache = GLProgramCache::getInstance();
        GLProgram* program = cache ? cache->getGLProgram("ShaderPosition_uColor") : nullptr;
        if (!program) {
            log("DrawPrimitives: the program ShaderPosition_uColor is missing; nothing is drawn");
            return false;
        }
        program->retain();
        s.program = program;
        s.colorLocation = program->getUniformLocation("u_color");
        s.pointSizeLocation = program->getUniformLocation("u_pointSize");
        s.initialized = true;
    }
    return true;
}

// Zero must be refused because circlePoints divides by the segment count. The upper limit also
// keeps segments + 2 from overflowing.
bool segmentsAccepted(const char* operation, unsigned int segments)
{
    if (segments == 0 || segments > kDrawPrimitivesMaxSegments) {
        log("DrawPrimitives::%s: %u segments refused: they must lie in 1..%u", operation, segments,
            kDrawPrimitivesMaxSegments);
        return false;
    }
    return true;
}

bool countAccepted(const char* operation, const Vec2* points, unsigned int count)
{
    if (!points || count == 0 || count > kDrawPrimitivesMaxSegments) {
        log("DrawPrimitives::%s: %u points refused: give 1..%u points", operation, count, kDrawPrimitivesMaxSegments);
        return false;
    }
    return true;
}

// One client-array draw of `count` points with `color`.
void drawArray(GLenum mode, const Vec2* points, unsigned int count, const Color4F& color, bool withPointSize)
{
    if (!lazyInit())
        return;
    DrawPrimitivesState& s = drawPrimitivesState();
    // The program has to be current before its uniforms are set, since GL uniform calls act on the
    // program in use.
    s.program->use();
    s.program->setUniformsForBuiltins();
    s.program->setUniformLocationWith4f(s.colorLocation, color.r, color.g, color.b, color.a);
    if (withPointSize)
        s.program->setUniformLocationWith1f(s.pointSizeLocation, s.pointSize);
    GL::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
    // Client arrays are read only while no buffer object is bound.
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 means tightly packed pairs of floats. GL reads client arrays during the draw call
    // itself, so callers may pass stack arrays or free their memory as soon as this function
    // returns.
    glc::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glc::drawArrays(mode, 0, static_cast<GLsizei>(count));
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<ssize_t>(count));
    }
}

// segments + 2 points: the circle (its last point repeating the first), then
// the centre.
Vec2* circlePoints(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY)
{
    // The caller owns the array and must delete[] it; null means the allocation failed, and the
    // circle functions then draw nothing.
    auto* vertices = new (std::nothrow) Vec2[segments + 2];
    if (!vertices)
        return nullptr;
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    // The inclusive bound writes the closing point. With 4 segments, radius 10, angle 0, unit
    // scales and centre (0, 0) the points are about (10, 0), (0, 10), (-10, 0), (0, -10) and (10,
    // 0) again. Scaling comes after the rotation, so an ellipse keeps its axes along x and y and
    // angle only moves the starting point.
    for (unsigned int i = 0; i <= segments; ++i) {
        const float rads = step * static_cast<float>(i) + angle;
        vertices[i] = Vec2(radius * std::cos(rads) * scaleX + center.x, radius * std::sin(rads) * scaleY + center.y);
    }
    vertices[segments + 1] = center;
    return vertices;
}

} // namespace

void drawPoint(const Vec2& point)
{
    drawArray(GL_POINTS, &point, 1, drawPrimitivesState().color, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints)
{
    if (countAccepted("drawPoints", points, numberOfPoints))
        drawArray(GL_POINTS, points, numberOfPoints, drawPrimitivesState().color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination)
{
    const Vec2 vertices[2] = {origin, destination};
    drawArray(GL_LINES, vertices, 2, drawPrimitivesState().color, false);
}

// Each side is a separate drawLine call, so one rectangle costs four GL draws and four counted
// batches.
void drawRect(const Vec2& origin, const Vec2& destination)
{
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // The corners run round the perimeter; listing them in another order would make the fan
    // overlap itself and leave part of the rectangle empty.
    const Vec2 vertices[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

// A closed polygon of n points gets n edges, an open one n - 1; the caller need not repeat the
// first point to close it.
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon)
{
    if (countAccepted("drawPoly", vertices, numberOfPoints))
        drawArray(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfPoints, drawPrimitivesState().color,
                  false);
}

// Every triangle of the fan shares the first vertex, so the fill is right for convex outlines. One
// or two points pass the check but form no triangle.
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, const Color4F& color)
{
    if (countAccepted("drawSolidPoly", vertices, numberOfPoints))
        drawArray(GL_TRIANGLE_FAN, vertices, numberOfPoints, color, false);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY)
{
    if (!segmentsAccepted("drawCircle", segments))
        return;
    Vec2* vertices = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    if (!vertices)
        return;
    // The extra vertex is the centre. The strip has just returned to its starting point, so the
    // added line is the radius at angle: 4 segments give 5 vertices without it and 6 with it.
    drawArray(GL_LINE_STRIP, vertices, drawLineToCenter ? segments + 2 : segments + 1, drawPrimitivesState().color,
              false);
    delete[] vertices;
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter)
{
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY)
{
    if (!segmentsAccepted("drawSolidCircle", segments))
        return;
    Vec2* vertices = circlePoints(center, radius, angle, segments, scaleX, scaleY);
    if (!vertices)
        return;
    // The fan starts from the first rim point, not the centre, which is enough because the shape
    // is convex. With 4 segments the 5 vertices give two real triangles and a last one of no area,
    // as its end repeats the first point.
    drawArray(GL_TRIANGLE_FAN, vertices, segments + 1, drawPrimitivesState().color, false);
    delete[] vertices;
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments)
{
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments)
{
    if (!segmentsAccepted("drawQuadBezier", segments))
        return;
    const std::vector<Vec2> vertices = curves::quadBezier(origin, control, destination, segments);
    // The count comes from segments, not from the vector's size, so the sampler must return at
    // least segments + 1 points. The other curve functions rely on the same.
    drawArray(GL_LINE_STRIP, vertices.data(), segments + 1, drawPrimitivesState().color, false);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments)
{
    if (!segmentsAccepted("drawCubicBezier", segments))
        return;
    const std::vector<Vec2> vertices = curves::cubicBezier(origin, control1, control2, destination, segments);
    drawArray(GL_LINE_STRIP, vertices.data(), segments + 1, drawPrimitivesState().color, false);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments)
{
    // Checked first because config is dereferenced for the sampling below.
    if (!config || config->count() == 0) {
        log("DrawPrimitives::drawCardinalSpline: a spline without control points refused");
        return;
    }
    if (!segmentsAccepted("drawCardinalSpline", segments))
        return;
    const std::vector<Vec2> vertices = curves::cardinalSpline(*config, tension, segments);
    drawArray(GL_LINE_STRIP, vertices.data(), segments + 1, drawPrimitivesState().color, false);
}

void drawCatmullRom(PointArray* points, unsigned int segments)
{
    drawCardinalSpline(points, 0.5f, segments);
}

void setDrawColor4F(float r, float g, float b, float a)
{
    drawPrimitivesState().color = Color4F(r, g, b, a);
}

void setDrawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // Maps 0..255 to 0..1; 51, for example, becomes 0.2.
    drawPrimitivesState().color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setPointSize(float pointSize)
{
    // The scale factor is applied when the size is set: 3 at a factor of 2 is stored as 6, and a
    // later change of the factor does not alter it.
    drawPrimitivesState().pointSize = pointSize * RenderEnvironment::contentScaleFactor();
}

// Safe to repeat, since the pointer is cleared after the release. Clearing initialized makes the
// next draw fetch the program and its locations afresh.
void free()
{
    DrawPrimitivesState& s = drawPrimitivesState();
    if (s.program)
        s.program->release();
    s.program = nullptr;
    s.initialized = false;
}

} // namespace DrawPrimitives
} // namespace e2d
