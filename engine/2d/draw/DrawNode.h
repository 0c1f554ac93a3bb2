#pragma once
// Retained shapes redrawn every frame until clear(): filled polygons, round
// dots and round-capped thick segments as coloured triangles (the program
// cuts squares to discs through the texture coordinates), hairlines as GL
// lines and GL points. Each of the three buffers is uploaded only when it
// changed and drawn by its own custom command. The node's displayed opacity
// scales everything; its colour plays no part. Main thread only.
//
// Shapes that cannot describe anything (fewer than three polygon corners,
// no points, zero segments) are refused with a log line and append nothing;
// so is growth past what the buffers can hold.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

namespace e2d {

class PointArray;

// The 20-byte vertex of two-dimensional drawing.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V2F_C4B_T2F) == 20, "two-dimensional vertices are 20 bytes");

class DrawNode : public Node, public BlendProtocol {
public:
    static DrawNode* create(float defaultLineWidth = 2.0f);

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;

    virtual void onDraw(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLLine(const Mat4& transform, std::uint32_t flags);
    virtual void onDrawGLPoint(const Mat4& transform, std::uint32_t flags);

    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, float pointSize, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    // Angles in radians.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    // Hairlines along a cardinal spline through the control points, as
    // segments + 1 points (higher tension, tighter curve); drawCatmullRom
    // uses tension 0.5.
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A fan fill (right for convex polygons) plus, when borderWidth > 0 and
    // the border is not transparent, a mitred border centred on the edges.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);

    // Empties the three buffers (their storage stays) and restores the line
    // width given at creation.
    void clear();

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setLineWidth(float lineWidth) { _lineWidth = lineWidth; }
    float getLineWidth() const { return _lineWidth; }

    // Vertices in use and room in each buffer.
    int getTriangleVertexCount() const { return _bufferCount; }
    int getTriangleCapacity() const { return _bufferCapacity; }
    int getPointVertexCount() const { return _bufferCountGLPoint; }
    int getPointCapacity() const { return _bufferCapacityGLPoint; }
    int getLineVertexCount() const { return _bufferCountGLLine; }
    int getLineCapacity() const { return _bufferCapacityGLLine; }
    const V2F_C4B_T2F* getTriangleVertices() const { return _buffer; }

protected:
    explicit DrawNode(float lineWidth);
    ~DrawNode() override;

    // Make room for n more vertices; false (logged) when it cannot.
    bool ensureCapacity(int count);
    bool ensureCapacityGLPoint(int count);
    bool ensureCapacityGLLine(int count);
    void setupBuffer(GLuint* vao, GLuint* vbo, int capacity, const V2F_C4B_T2F* data, GLint texCoordLocation);
    void bindVertexData(GLuint vbo, GLint texCoordLocation);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _vaoGLPoint = 0;
    GLuint _vboGLPoint = 0;
    GLuint _vaoGLLine = 0;
    GLuint _vboGLLine = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;
    int _bufferCapacityGLPoint = 0;
    int _bufferCountGLPoint = 0;
    V2F_C4B_T2F* _bufferGLPoint = nullptr;
    int _bufferCapacityGLLine = 0;
    int _bufferCountGLLine = 0;
    V2F_C4B_T2F* _bufferGLLine = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    CustomCommand _customCommandGLPoint;
    CustomCommand _customCommandGLLine;
    bool _dirty = false;
    bool _dirtyGLPoint = false;
    bool _dirtyGLLine = false;
    float _lineWidth = 2.0f;
    float _defaultLineWidth = 2.0f;
    bool _usesVAO = false;
    // Where the texture coordinates go in the triangle and line program.
    GLint _texCoordLocation = 2;
};

} // namespace e2d
