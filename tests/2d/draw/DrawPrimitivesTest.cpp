/*
 * Paints lines, polygons, circles, points and curves inside a real rendered frame, then checks
 * pixels, batch and vertex counts, and the reference count of the shared program. Each test wraps
 * its calls in a painter node that queues a custom command, so they run when the renderer executes
 * the command and not while the node is being visited. Colour and point size are static state that
 * would carry over between tests, so the fixture resets them. Measurements taken inside a painter
 * are compared after the frame has returned.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/draw/DrawPrimitives.h"
#include "2d/motion/PointArray.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

#include <functional>

namespace e2d {
namespace {

using test::CellTextureFixture;

// Runs a painting function inside the renderer's pass, under the node's
// transform, the way a script-drawn node does.
class PrimitivePainter : public Node {
public:
    static PrimitivePainter* create(std::function<void()> paint)
    {
        auto* node = new PrimitivePainter();
        node->_paint = std::move(paint);
        node->autorelease();
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override
    {
        _command.init(_globalZOrder, transform, flags);
        // The lambda runs after draw has returned, so it copies the transform; the reference
        // parameter may be gone by then. It also captures this, so the node has to stay alive
        // until the command has run.
        _command.func = [this, transform] {
            Director* director = Director::getInstance();
            director->pushMatrix(MatrixStackType::MODELVIEW);
            // Loading replaces the top matrix, which makes the painted coordinates relative to the
            // node. The push and pop around it keep the change from reaching later commands.
            director->loadMatrix(MatrixStackType::MODELVIEW, transform);
            _paint();
            director->popMatrix(MatrixStackType::MODELVIEW);
        };
        // The renderer is given a pointer to a member, so the command lives exactly as long as the
        // node.
        renderer->addCommand(&_command);
    }

private:
    std::function<void()> _paint;
    CustomCommand _command;
};

class DrawPrimitivesTest : public CellTextureFixture {
protected:
    void TearDown() override
    {
        DrawPrimitives::setDrawColor4F(1, 1, 1, 1);
        DrawPrimitives::setPointSize(1);
        CellTextureFixture::TearDown();
    }
    // Lit pixels of row y (from the bottom) between x0 and x1 inclusive.
    int litInRow(int y, int x0, int x1)
    {
        // A pixel counts as dark when it is within a tolerance of 8 of opaque black, so small
        // rounding differences are not taken for drawing.
        int lit = 0;
        for (int x = x0; x <= x1; ++x)
            lit += test::GLTestContext::near(pixelUp(x, y), 0x000000FFu, 8) ? 0 : 1;
        return lit;
    }
};

TEST_F(DrawPrimitivesTest, ShapesLandOnTheirPixels)
{
    drawOneFrame(PrimitivePainter::create([] {
        DrawPrimitives::setDrawColor4F(0, 1, 0, 1);
        DrawPrimitives::drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4F(1, 0, 0, 1));
        // The solid rectangle did not change the current colour.
        DrawPrimitives::drawLine(Vec2(60, 100.5f), Vec2(120, 100.5f));
        // Blue is now the current colour for the circle and the point. The yellow triangle between
        // them passes its own colour, so a blue point also shows that drawSolidPoly left the
        // current one alone.
        DrawPrimitives::setDrawColor4B(0, 0, 255, 255);
        DrawPrimitives::drawSolidCircle(Vec2(200, 60), 20, 0, 32);
        const Vec2 triangle[3] = {Vec2(150, 150), Vec2(190, 150), Vec2(170, 190)};
        DrawPrimitives::drawSolidPoly(triangle, 3, Color4F(1, 1, 0, 1));
        // A size of 5 centred on x 50.5 spans 48 to 53, which is pixels 48 to 52: the five lit
        // pixels counted in row 200 below.
        DrawPrimitives::setPointSize(5);
        DrawPrimitives::drawPoint(Vec2(50.5f, 200.5f));
    }));
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(20, 20), 0xFF0000FFu)) << std::hex << pixelUp(20, 20);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(35, 20), 0x000000FFu));
    // The line lies at y 100.5, the middle of pixel row 100, so it lights that row while row 103
    // stays dark.
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(90, 100), 0x00FF00FFu)) << std::hex << pixelUp(90, 100);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(90, 103), 0x000000FFu));
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(200, 60), 0x0000FFFFu)) << std::hex << pixelUp(200, 60);
    // The circle reaches x 200 + 20 = 220, so 225 is just outside it.
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(225, 60), 0x000000FFu));
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(170, 160), 0xFFFF00FFu)) << std::hex << pixelUp(170, 160);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(50, 200), 0x0000FFFFu)) << std::hex << pixelUp(50, 200);
    EXPECT_EQ(litInRow(200, 40, 60), 5);
}

TEST_F(DrawPrimitivesTest, VertexCountsAndRefusals)
{
    struct Step {
        std::function<void()> draw;
        ssize_t batches;
        ssize_t vertices;
    };
    const Vec2 line[2] = {Vec2(1, 1), Vec2(9, 9)};
    // A strip of n segments takes n + 1 vertices: 8 give 9 for the circle, and the line to its
    // centre makes 10. The curves follow the same rule, 6 giving 7 and 5 giving 6. The rectangle
    // goes out as four separate lines, hence 4 batches and 8 vertices.
    std::vector<Step> steps = {
        {[] { DrawPrimitives::drawCircle(Vec2(50, 50), 10, 0, 8, false); }, 1, 9},
        {[] { DrawPrimitives::drawCircle(Vec2(50, 50), 10, 0, 8, true); }, 1, 10},
        {[] { DrawPrimitives::drawSolidCircle(Vec2(50, 50), 10, 0, 8); }, 1, 9},
        {[] { DrawPrimitives::drawRect(Vec2(1, 1), Vec2(9, 9)); }, 4, 8},
        {[] { DrawPrimitives::drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), 6); }, 1, 7},
        {[] { DrawPrimitives::drawCubicBezier(Vec2(0, 0), Vec2(3, 9), Vec2(6, 9), Vec2(9, 0), 5); }, 1, 6},
        {[&line] { DrawPrimitives::drawPoly(line, 2, true); }, 1, 2},
        // Refused: no points, no segments.
        {[&line] { DrawPrimitives::drawPoly(line, 0, false); }, 0, 0},
        {[] { DrawPrimitives::drawPoly(nullptr, 3, false); }, 0, 0},
        {[] { DrawPrimitives::drawCircle(Vec2(50, 50), 10, 0, 0, true); }, 0, 0},
        {[] { DrawPrimitives::drawQuadBezier(Vec2(0, 0), Vec2(5, 9), Vec2(9, 0), 0); }, 0, 0},
    };
    std::vector<std::pair<ssize_t, ssize_t>> measured;
    drawOneFrame(PrimitivePainter::create([&] {
        Renderer* renderer = Director::getInstance()->getRenderer();
        for (const Step& step : steps) {
            // The counters run on through the frame, so each step is judged by the difference
            // across its own call.
            const ssize_t batches = renderer->getDrawnBatches();
            const ssize_t vertices = renderer->getDrawnVertices();
            step.draw();
            measured.emplace_back(renderer->getDrawnBatches() - batches, renderer->getDrawnVertices() - vertices);
        }
    }));
    // Matching sizes mean the painter ran once over the whole table. This has to stop the test on
    // failure, because the loop below indexes measured by step number.
    ASSERT_EQ(measured.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(measured[i].first, steps[i].batches) << "step " << i;
        EXPECT_EQ(measured[i].second, steps[i].vertices) << "step " << i;
    }
}

TEST_F(DrawPrimitivesTest, PointSizeFollowsTheContentScale)
{
    director->setContentScaleFactor(2.0f);
    DrawPrimitives::setPointSize(2);
    // The scale is back to 1 before anything is drawn, so the 2 x 2 = 4 lit pixels show that
    // setPointSize itself applies the factor.
    director->setContentScaleFactor(1.0f);
    drawOneFrame(PrimitivePainter::create([] { DrawPrimitives::drawPoint(Vec2(100, 100)); }));
    EXPECT_EQ(litInRow(100, 90, 110), 4);
}

TEST_F(DrawPrimitivesTest, FreeReleasesTheProgramUntilTheNextDraw)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPosition_uColor");
    ASSERT_NE(program, nullptr);
    // Dropping any reference left from an earlier draw makes base the count without a share held
    // by DrawPrimitives.
    DrawPrimitives::free();
    const unsigned int base = program->getReferenceCount();
    drawOneFrame(PrimitivePainter::create([] { DrawPrimitives::drawLine(Vec2(0, 0), Vec2(5, 5)); }));
    EXPECT_EQ(program->getReferenceCount(), base + 1);
    DrawPrimitives::free();
    EXPECT_EQ(program->getReferenceCount(), base);
    DrawPrimitives::free(); // twice is harmless
    // The painter is still in the running scene, so another frame draws the line and takes the
    // program again. Had the second free released once more, the count would now be base and not
    // base + 1.
    runFrames(1);
    EXPECT_EQ(program->getReferenceCount(), base + 1);
    DrawPrimitives::free();
}

TEST_F(DrawPrimitivesTest, SplinesAreLineStripsThroughTheControlPoints)
{
    // Kept past the frames, whose end empties the autorelease pool.
    PointArray* arch = PointArray::create(3);
    arch->retain();
    for (const Vec2& p : {Vec2(30, 40), Vec2(128, 200), Vec2(226, 40)})
        arch->addControlPoint(p);
    // Used in the first frame only, so unlike arch it needs no extra reference.
    PointArray* empty = PointArray::create(0);
    std::vector<std::pair<ssize_t, ssize_t>> measured;
    drawOneFrame(PrimitivePainter::create([&] {
        Renderer* renderer = Director::getInstance()->getRenderer();
        const std::function<void()> steps[] = {
            [&] { DrawPrimitives::drawCardinalSpline(arch, 0.1f, 9); },
            [&] { DrawPrimitives::drawCatmullRom(arch, 4); },
            [&] { DrawPrimitives::drawCatmullRom(empty, 4); },
            [&] { DrawPrimitives::drawCardinalSpline(nullptr, 0.5f, 4); },
            [&] { DrawPrimitives::drawCatmullRom(arch, 0); },
        };
        for (const auto& step : steps) {
            const ssize_t batches = renderer->getDrawnBatches();
            const ssize_t vertices = renderer->getDrawnVertices();
            step();
            measured.emplace_back(renderer->getDrawnBatches() - batches, renderer->getDrawnVertices() - vertices);
        }
    }));
    // Nine segments give 10 vertices and four give 5. The empty array, the null array and zero
    // segments each add neither a batch nor a vertex.
    const std::vector<std::pair<ssize_t, ssize_t>> expected = {{1, 10}, {1, 5}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_EQ(measured, expected);

    DrawPrimitives::setDrawColor4F(1, 0, 0, 1);
    Scene* scene = Scene::create();
    scene->addChild(PrimitivePainter::create([&] { DrawPrimitives::drawCatmullRom(arch, 60); }));
    Director::getInstance()->replaceScene(scene);
    runFrames(1);
    for (const Vec2& p : arch->getControlPoints()) {
        // One lit pixel in the 5 x 5 window around a control point is enough, which leaves room
        // for how lines are rasterised.
        int lit = 0;
        for (int dy = -2; dy <= 2; ++dy)
            lit += litInRow(static_cast<int>(p.y) + dy, static_cast<int>(p.x) - 2, static_cast<int>(p.x) + 2);
        EXPECT_GT(lit, 0) << p.x << ", " << p.y;
    }
    // Row 120 passes between the legs of the arch, so darkness there shows an outline and not a
    // filled shape. Row 210 limits how far the curve may rise above its top point at y 200.
    EXPECT_EQ(litInRow(120, 120, 136), 0);
    EXPECT_EQ(litInRow(210, 100, 156), 0);
    arch->release();
}

} // namespace
} // namespace e2d
