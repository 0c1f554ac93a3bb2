#pragma once
// Immediate drawing: each call sends its vertices from client memory in one
// GL draw with the built-in uniform-colour program, in the current GL state
// and under the director's current model-view matrix. Nothing is retained.
// Call them from a node's own drawing code while the renderer runs (a
// custom command); main thread only. The colour and point size are shared
// by every caller and persist: set them before drawing.
//
// Counts and segment numbers of 0 are refused with a log line, as are
// numbers whose temporary arrays could not be held.

#include "math/Color4F.h"
#include "math/Vec2.h"

#include <cstdint>

namespace e2d {

class PointArray;

namespace DrawPrimitives {

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(const Vec2& origin, const Vec2& destination);
// Uses `color` for this call only: the current colour is left as it was.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, const Color4F& color);
// Angles in radians.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);

// A line strip of segments + 1 points along a cardinal spline through the
// control points (higher tension, tighter curve); drawCatmullRom uses
// tension 0.5. No points or 0 segments are refused with a log line.
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

void setDrawColor4F(float r, float g, float b, float a);
void setDrawColor4B(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
// In points: the pixel size follows the content scale factor.
void setPointSize(float pointSize);

// Releases the program; the next drawing call fetches it again. The
// director calls it when it resets.
void free();

} // namespace DrawPrimitives
} // namespace e2d
