/*
 * A DrawNode gathers shapes in three vertex buffers, for triangles, points and lines, and draws
 * each non-empty one with its own command. The tests look at it from three sides: pixels read back
 * after a frame, vertex counts and coordinates taken straight from the buffers, and the order of
 * draw calls noted by a recording subclass. Shapes stay in the node from frame to frame until
 * clear is called. Counts need no frame, so the tables of shapes are checked without drawing.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/draw/DrawNode.h"
#include "2d/motion/CardinalSplineTo.h"
#include "2d/motion/PointArray.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::CellTextureFixture;

// Records which buffers were drawn, in order.
class RecordingDrawNode : public DrawNode {
public:
    static RecordingDrawNode* create()
    {
        auto* node = new RecordingDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Notes the name and then passes the call on, so the frame is still drawn and the renderer's
    // vertex count stays meaningful. The other two overrides work the same way.
    void onDraw(const Mat4& transform, std::uint32_t flags) override
    {
        drawn.push_back("triangles");
        DrawNode::onDraw(transform, flags);
    }
    void onDrawGLPoint(const Mat4& transform, std::uint32_t flags) override
    {
        drawn.push_back("points");
        DrawNode::onDrawGLPoint(transform, flags);
    }
    void onDrawGLLine(const Mat4& transform, std::uint32_t flags) override
    {
        drawn.push_back("lines");
        DrawNode::onDrawGLLine(transform, flags);
    }
    std::vector<std::string> drawn;

private:
    // Private, so a node is made through create, which also initialises it and hands it to the
    // autorelease pool.
    RecordingDrawNode() : DrawNode(2.0f) {}
};

class DrawNodeTest : public CellTextureFixture {
protected:
    void TearDown() override
    {
        // Lifts the override even if a test stopped early, so the next test gets the context's
        // real support again.
        RenderEnvironment::overrideShareableVAO(-1);
        CellTextureFixture::TearDown();
    }
    // Background is opaque black; the tolerance of 8 per channel lets a nearly black pixel count
    // as empty.
    bool isBackground(int x, int y) { return test::GLTestContext::near(pixelUp(x, y), 0x000000FFu, 8); }
};

TEST_F(DrawNodeTest, ShapesLandOnTheirPixelsWithAndWithoutVertexArrays)
{
    for (int vao : {1, 0}) {
        // Asked while no override is in force, since each round ends by lifting its own, so the
        // answer describes the real context.
        if (vao && !RenderEnvironment::supportsShareableVAO())
            continue;
        // Set before the node exists, so its creation and its drawing both take the chosen path.
        RenderEnvironment::overrideShareableVAO(vao);
        DrawNode* node = DrawNode::create();
        node->drawDot(Vec2(40, 40), 10, Color4F(1, 0, 0, 1));
        node->drawSegment(Vec2(80, 40), Vec2(140, 40), 5, Color4F(0, 1, 0, 1));
        const Vec2 square[4] = {Vec2(20, 100), Vec2(60, 100), Vec2(60, 140), Vec2(20, 140)};
        // The border of 2 reaches two pixels to each side of the edge: around x = 20, column 18 is
        // still white and column 15 is empty.
        node->drawPolygon(square, 4, Color4F(0, 0, 1, 1), 2, Color4F(1, 1, 1, 1));
        node->drawSolidCircle(Vec2(200, 60), 20, 0, 32, Color4F(1, 1, 0, 1));
        // The rim crosses this row at x = 200 + 30 = 230. A hairline may land on a neighbouring
        // pixel, so the check accepts any of columns 229 to 231.
        node->drawCircle(Vec2(200, 180), 30, 0, 64, false, Color4F(0, 1, 1, 1));
        // The half-pixel position is the centre of pixel (120, 200), so a size of 3 covers columns
        // 119 to 121 evenly.
        node->drawPoint(Vec2(120.5f, 200.5f), 3, Color4F(1, 0, 1, 1));
        drawOneFrame(node);
        SCOPED_TRACE(vao ? "with vertex arrays" : "without vertex arrays");
        // The dot is a disc: its square's corner stays empty.
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(40, 40), 0xFF0000FFu)) << std::hex << pixelUp(40, 40);
        // (48, 48) is about 11.3 from the centre, outside the radius of 10, while (40, 48) is 8
        // away and inside.
        EXPECT_TRUE(isBackground(48, 48));
        EXPECT_FALSE(isBackground(40, 48));
        // Segment: body, round cap beyond the end, nothing beside it.
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(110, 40), 0x00FF00FFu)) << std::hex << pixelUp(110, 40);
        // The cap has radius 5 around (140, 40): x = 143 is 3 beyond the end and lit, (144, 44) is
        // about 5.7 away and empty. Seven pixels above the body is outside too.
        EXPECT_FALSE(isBackground(143, 40));
        EXPECT_TRUE(isBackground(144, 44));
        EXPECT_TRUE(isBackground(110, 47));
        // Polygon: fill, a border centred on the edge, nothing outside it.
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(40, 120), 0x0000FFFFu)) << std::hex << pixelUp(40, 120);
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(20, 120), 0xFFFFFFFFu)) << std::hex << pixelUp(20, 120);
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(18, 120), 0xFFFFFFFFu)) << std::hex << pixelUp(18, 120);
        EXPECT_TRUE(isBackground(15, 120));
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(200, 60), 0xFFFF00FFu)) << std::hex << pixelUp(200, 60);
        EXPECT_TRUE(isBackground(225, 60));
        // Hairline circle: lit on the rim, empty inside.
        EXPECT_GT(3 - (isBackground(229, 180) + isBackground(230, 180) + isBackground(231, 180)), 0);
        EXPECT_TRUE(isBackground(200, 180));
        EXPECT_TRUE(test::GLTestContext::near(pixelUp(120, 200), 0xFF00FFFFu)) << std::hex << pixelUp(120, 200);
        EXPECT_TRUE(isBackground(125, 200));
        RenderEnvironment::overrideShareableVAO(-1);
    }
}

TEST_F(DrawNodeTest, OpacityScalesEveryBufferAndColourDoesNot)
{
    DrawNode* node = DrawNode::create();
    node->drawDot(Vec2(40, 40), 10, Color4F(1, 0, 0, 1));
    node->drawPoint(Vec2(100.5f, 100.5f), 4, Color4F(1, 0, 0, 1));
    // 128 of 255 halves red to about 0x80 over black. Were the green node colour applied as well,
    // the red shapes would turn black.
    node->setOpacity(128);
    node->setColor(Color3B(0, 255, 0));
    drawOneFrame(node);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(40, 40), 0x800000FFu, 3)) << std::hex << pixelUp(40, 40);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(100, 100), 0x800000FFu, 3)) << std::hex << pixelUp(100, 100);
}

TEST_F(DrawNodeTest, QueuesOneCommandPerNonEmptyBufferInOrder)
{
    RecordingDrawNode* node = RecordingDrawNode::create();
    // With all three buffers empty, no draw method may be called.
    drawOneFrame(node);
    EXPECT_TRUE(node->drawn.empty());
    // Added as line, point, dot, but drawn as triangles, points, lines: the order depends on the
    // kind of buffer and not on the order of the calls.
    node->drawLine(Vec2(0, 0), Vec2(10, 10), Color4F(1, 1, 1, 1));
    node->drawPoint(Vec2(5, 5), 2, Color4F(1, 1, 1, 1));
    node->drawDot(Vec2(50, 50), 4, Color4F(1, 1, 1, 1));
    runFrames(1);
    EXPECT_EQ(node->drawn, (std::vector<std::string>{"triangles", "points", "lines"}));
    // The dot is two triangles, 6 vertices, the point is 1 and the line is 2.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 6 + 1 + 2);

    // A line added after a frame shows in the next one.
    node->clear();
    // clear empties the node's buffers but not the test's own record, so that is reset separately.
    node->drawn.clear();
    runFrames(1);
    EXPECT_TRUE(node->drawn.empty());
    // y = 128.5 runs through the centres of pixel row 128, so the line falls on the row that is
    // read.
    const Vec2 across[2] = {Vec2(0, 128.5f), Vec2(256, 128.5f)};
    node->drawPoly(across, 2, false, Color4F(1, 1, 1, 1));
    runFrames(1);
    EXPECT_EQ(node->drawn, (std::vector<std::string>{"lines"}));
    EXPECT_FALSE(isBackground(200, 128));
}

TEST_F(DrawNodeTest, BuffersGrowGeometrically)
{
    DrawNode* node = DrawNode::create();
    EXPECT_EQ(node->getTriangleCapacity(), 512);
    EXPECT_EQ(node->getPointCapacity(), 64);
    EXPECT_EQ(node->getLineCapacity(), 256);
    // 85 dots of 6 vertices make 510, which still fits in 512. The triangle after them needs 513
    // and doubles the buffer.
    for (int i = 0; i < 85; ++i)
        node->drawDot(Vec2(1, 1), 1, Color4F(1, 1, 1, 1));
    node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1)); // vertex 513
    EXPECT_EQ(node->getTriangleCapacity(), 1024);
    // Goes from 513 to 1020 in steps of 3, leaving room for 4 more vertices. A segment needs 18,
    // so the next call reaches 1038 and doubles the buffer again.
    while (node->getTriangleVertexCount() < 1020)
        node->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Color4F(1, 1, 1, 1));
    EXPECT_EQ(node->getTriangleVertexCount(), 1020);
    node->drawSegment(Vec2(0, 0), Vec2(5, 5), 1, Color4F(1, 1, 1, 1));
    EXPECT_EQ(node->getTriangleCapacity(), 2048);
    // Clearing resets the count and keeps the memory, so refilling to the same size needs no new
    // growth.
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    EXPECT_EQ(node->getTriangleCapacity(), 2048);
}

TEST_F(DrawNodeTest, VertexCountsOfTheOperationsAndRefusedShapes)
{
    const Vec2 square[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    // Closed, a single point gives one line back to itself, 2 vertices. The same array with a
    // count of 0 stands for an empty outline.
    const Vec2 one[1] = {Vec2(3, 3)};
    // Each case runs one operation on a fresh node and states what it must leave in both buffers.
    // Refused shapes have to leave both at 0, so bad input adds no partial geometry.
    struct Case {
        const char* name;
        std::function<void(DrawNode*)> draw;
        // Four corners make two triangles, 6 vertices, and a visible border adds 6 for each of
        // four edges, giving 30. A border with alpha 0 adds nothing. A solid circle of 10 segments
        // is a fan of 8 triangles, hence 24.
        int triangles;
        // Each line takes two vertices. A circle of 10 segments has 11 points, its start repeated
        // at the end, and closing them gives 11 lines or 22 vertices; going through the centre
        // adds one more line. Curves give one line per segment.
        int lines;
    } cases[] = {
        {"polygon", [&](DrawNode* n) { n->drawPolygon(square, 4, Color4F(1, 1, 1, 1), 0, Color4F(1, 1, 1, 1)); }, 6, 0},
        {"bordered", [&](DrawNode* n) { n->drawPolygon(square, 4, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1)); }, 30,
         0},
        {"clear border", [&](DrawNode* n) { n->drawPolygon(square, 4, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 0)); },
         6, 0},
        {"solid rect", [](DrawNode* n) { n->drawSolidRect(Vec2(0, 0), Vec2(4, 4), Color4F(1, 1, 1, 1)); }, 6, 0},
        {"solid circle", [](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 4, 0, 10, Color4F(1, 1, 1, 1)); }, 24, 0},
        {"circle", [](DrawNode* n) { n->drawCircle(Vec2(0, 0), 4, 0, 10, false, Color4F(1, 1, 1, 1)); }, 0, 22},
        {"circle to centre", [](DrawNode* n) { n->drawCircle(Vec2(0, 0), 4, 0, 10, true, Color4F(1, 1, 1, 1)); }, 0,
         24},
        {"rect", [](DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(4, 4), Color4F(1, 1, 1, 1)); }, 0, 8},
        {"bezier", [](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(2, 4), Vec2(4, 0), 5, Color4F(1, 1, 1, 1)); },
         0, 10},
        {"cubic",
         [](DrawNode* n) {
             n->drawCubicBezier(Vec2(0, 0), Vec2(1, 4), Vec2(3, 4), Vec2(4, 0), 4, Color4F(1, 1, 1, 1));
         },
         0, 8},
        {"one point closed", [&](DrawNode* n) { n->drawPoly(one, 1, true, Color4F(1, 1, 1, 1)); }, 0, 2},
        // Refused: nothing to describe.
        {"bezier of 0 segments",
         [](DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(2, 4), Vec2(4, 0), 0, Color4F(1, 1, 1, 1)); }, 0, 0},
        {"two corners", [&](DrawNode* n) { n->drawPolygon(square, 2, Color4F(1, 1, 1, 1), 1, Color4F(1, 1, 1, 1)); }, 0,
         0},
        {"negative corners",
         [&](DrawNode* n) { n->drawPolygon(square, -4, Color4F(1, 1, 1, 1), 0, Color4F(1, 1, 1, 1)); }, 0, 0},
        {"null corners", [](DrawNode* n) { n->drawSolidPoly(nullptr, 4, Color4F(1, 1, 1, 1)); }, 0, 0},
        {"open poly of nothing", [&](DrawNode* n) { n->drawPoly(one, 0, false, Color4F(1, 1, 1, 1)); }, 0, 0},
        {"circle of 0 segments", [](DrawNode* n) { n->drawSolidCircle(Vec2(0, 0), 4, 0, 0, Color4F(1, 1, 1, 1)); }, 0,
         0},
    };
    for (const Case& c : cases) {
        DrawNode* node = DrawNode::create();
        c.draw(node);
        EXPECT_EQ(node->getTriangleVertexCount(), c.triangles) << c.name;
        EXPECT_EQ(node->getLineVertexCount(), c.lines) << c.name;
    }
}

TEST_F(DrawNodeTest, SegmentGeometryAndLineWidth)
{
    DrawNode* node = DrawNode::create(3.0f);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 2, Color4F(1, 0.5f, 0, 1));
    const V2F_C4B_T2F* v = node->getTriangleVertices();
    // n = (0, 1), t = (-1, 0): P0 = b - (nw + tw) = (12, -2) with texture -(n + t) = (1, -1).
    EXPECT_EQ(v[0].vertices, Vec2(12, -2));
    EXPECT_FLOAT_EQ(v[0].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(v[0].texCoords.v, -1.0f);
    // The green value of 0.5 becomes 127.5 when scaled to 255 and is cut to 127, not rounded up.
    EXPECT_EQ(v[0].colors, Color4B(255, 127, 0, 255));
    // The body: P3 = b + nw, P4 = a - nw.
    EXPECT_EQ(v[6].vertices, Vec2(10, 2));
    EXPECT_EQ(v[7].vertices, Vec2(0, -2));
    // The outer corner at the start: a + nw + tw = (0, 2) + (-2, 0).
    EXPECT_EQ(v[16].vertices, Vec2(-2, 2));
    node->setLineWidth(5);
    EXPECT_FLOAT_EQ(node->getLineWidth(), 5.0f);
    node->clear();
    // clear also returns the width to the 3 given at creation; setLineWidth lasts only until then.
    EXPECT_FLOAT_EQ(node->getLineWidth(), 3.0f);
    EXPECT_TRUE(node->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(DrawNodeTest, SplinesAreHairlinesThroughTheControlPoints)
{
    // Kept past the frames, whose end empties the autorelease pool.
    PointArray* arch = PointArray::create(3);
    arch->retain();
    for (const Vec2& p : {Vec2(30, 40), Vec2(128, 200), Vec2(226, 40)})
        arch->addControlPoint(p);
    struct Case {
        const char* name;
        std::function<void(DrawNode*)> draw;
        // Two vertices per segment: 12 segments give 24, 5 give 10 and 3 give 6. Segments are
        // counted for the whole curve, not for each pair of control points.
        int lines;
    } cases[] = {
        {"cardinal", [&](DrawNode* n) { n->drawCardinalSpline(arch, 0.2f, 12, Color4F(1, 1, 1, 1)); }, 24},
        {"catmull-rom", [&](DrawNode* n) { n->drawCatmullRom(arch, 5, Color4F(1, 1, 1, 1)); }, 10},
        {"one point",
         [](DrawNode* n) {
             // No frame runs before this array is used, so unlike arch it needs no retain. All
             // segments collapse onto the one point but are still counted.
             PointArray* single = PointArray::create(1);
             single->addControlPoint(Vec2(1, 1));
             n->drawCatmullRom(single, 3, Color4F(1, 1, 1, 1));
         },
         6},
        // Refused: no points, no segments.
        {"no points", [](DrawNode* n) { n->drawCatmullRom(PointArray::create(0), 5, Color4F(1, 1, 1, 1)); }, 0},
        {"null points", [](DrawNode* n) { n->drawCardinalSpline(nullptr, 0.5f, 5, Color4F(1, 1, 1, 1)); }, 0},
        {"0 segments", [&](DrawNode* n) { n->drawCatmullRom(arch, 0, Color4F(1, 1, 1, 1)); }, 0},
    };
    for (const Case& c : cases) {
        DrawNode* node = DrawNode::create();
        c.draw(node);
        EXPECT_EQ(node->getLineVertexCount(), c.lines) << c.name;
    }

    DrawNode* node = DrawNode::create();
    node->drawCatmullRom(arch, 60, Color4F(0, 1, 0, 1));
    drawOneFrame(node);
    // Looks at the 5 by 5 pixels around the point, since a hairline drawn from straight pieces can
    // pass a pixel or so beside the exact position.
    auto litNear = [this](const Vec2& p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!isBackground(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy))
                    return true;
        return false;
    };
    // Through every control point, and along the curve between them.
    for (const Vec2& p : arch->getControlPoints())
        EXPECT_TRUE(litNear(p)) << p.x << ", " << p.y;
    // Computes a point of the curve independently of the node. Three control points give two
    // stretches, and time 0.5 on the first is a quarter of the way along. Each stretch also needs
    // its outer neighbours, so the index starts at -1; the first 0.5 is the tension that matches
    // Catmull-Rom.
    const Vec2 quarter =
        ccCardinalSplineAt(arch->getControlPointAtIndex(-1), arch->getControlPointAtIndex(0),
                           arch->getControlPointAtIndex(1), arch->getControlPointAtIndex(2), 0.5f, 0.5f);
    EXPECT_TRUE(litNear(quarter)) << quarter.x << ", " << quarter.y;
    // Below the arch and just above its top at y = 200 nothing may be lit, which rules out a
    // filled shape and an overshoot past the middle point.
    EXPECT_TRUE(isBackground(128, 120));
    EXPECT_TRUE(isBackground(128, 210));
    // Balances the retain above, once the frame and the checks that read the points are over.
    arch->release();
}

} // namespace
} // namespace e2d
