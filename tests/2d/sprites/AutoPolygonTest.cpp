// Automatic polygons: the trace of the documented square, mesh counts for
// generated shapes, coverage read back from a sprite drawn with the mesh,
// and refusals of images that give no polygon.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/sprites/AutoPolygon.h"
#include "2d/sprites/PolygonTriangulator.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "fixtures/ImageFixtures.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2d {
namespace {

constexpr int kShapeSide = 64;

// Alpha of each pixel of a 64 x 64 image, rows from the top.
using AlphaShape = std::function<std::uint8_t(int x, int y)>;

std::uint8_t autoPolySquare(int x, int y)
{
    return x >= 20 && x <= 29 && y >= 20 && y <= 29 ? 255 : 0;
}

std::uint8_t autoPolyDisc(int x, int y)
{
    const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
    return dx * dx + dy * dy <= 20.0f * 20.0f ? 255 : 0;
}

std::uint8_t autoPolyRing(int x, int y)
{
    const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
    const float d2 = dx * dx + dy * dy;
    return d2 <= 24.0f * 24.0f && d2 >= 10.0f * 10.0f ? 255 : 0;
}

std::uint8_t autoPolyIslands(int x, int y)
{
    const bool rows = y >= 20 && y <= 43;
    return rows && ((x >= 8 && x <= 23) || (x >= 40 && x <= 55)) ? 255 : 0;
}

class AutoPolygonTest : public test::DirectorFixture {
protected:
    void SetUp() override
    {
        test::DirectorFixture::SetUp();
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
        test::DirectorFixture::TearDown();
    }

    // A 64 x 64 PNG of the shape: white where opaque. channels 3 writes
    // an image without alpha.
    std::string writeShape(const std::string& name, const AlphaShape& alpha, int channels = 4)
    {
        fixtures::Pixels p;
        p.width = p.height = kShapeSide;
        p.channels = channels;
        p.data.resize(static_cast<std::size_t>(kShapeSide) * kShapeSide * channels);
        for (int y = 0; y < kShapeSide; ++y)
            for (int x = 0; x < kShapeSide; ++x) {
                std::uint8_t* px = p.data.data() + (static_cast<std::size_t>(y) * kShapeSide + x) * channels;
                const std::uint8_t a = alpha(x, y);
                for (int c = 0; c < channels; ++c)
                    px[c] = channels == 4 ? a : 255;
            }
        const fixtures::Bytes bytes = fixtures::png(p);
        tree.write(name, std::string(bytes.begin(), bytes.end()));
        return tree.path(name);
    }

    bool loggedStartingWith(const std::string& prefix) const
    {
        for (const std::string& line : logCapture->lines())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    // Draws the mesh with an opaque white image at (32, 32) and returns
    // which of the image's pixels it covered (rows from the top).
    std::vector<bool> coverage(PolygonInfo info)
    {
        info.setFilename(writeShape("white.png", [](int, int) { return std::uint8_t(255); }));
        Sprite* sprite = Sprite::create(info);
        EXPECT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(32, 32);
        Scene* scene = Scene::create();
        scene->addChild(sprite);
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(2);
        // One read of the whole frame, rows from the top, 4 bytes a pixel.
        const std::vector<std::uint8_t> frame = test::GLTestContext::get()->readPixels();
        std::vector<bool> covered(static_cast<std::size_t>(kShapeSide) * kShapeSide);
        EXPECT_EQ(frame.size(),
                  static_cast<std::size_t>(test::GLTestContext::kWidth) * test::GLTestContext::kHeight * 4);
        if (frame.size() != static_cast<std::size_t>(test::GLTestContext::kWidth) * test::GLTestContext::kHeight * 4)
            return covered;
        // Image row y (from the top) is window row 32 + 63 - y from the
        // bottom, so 256 - 96 + y from the top; red tells white from black.
        for (int y = 0; y < kShapeSide; ++y)
            for (int x = 0; x < kShapeSide; ++x) {
                const std::size_t at = (static_cast<std::size_t>(160 + y) * test::GLTestContext::kWidth + 32 + x) * 4;
                covered[static_cast<std::size_t>(y) * kShapeSide + x] = frame[at] > 128;
            }
        return covered;
    }

    test::TempTree tree;
    std::optional<test::LogCapture> logCapture;
};

TEST_F(AutoPolygonTest, QuadsAndCopies)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = Vec3(0, 10, 0);
    quad.bl.vertices = Vec3(0, 0, 0);
    quad.tr.vertices = Vec3(10, 10, 0);
    quad.br.vertices = Vec3(10, 0, 0);
    PolygonInfo info;
    info.setQuad(&quad);
    EXPECT_EQ(info.getVertCount(), 4);
    EXPECT_EQ(info.getTrianglesCount(), 2);
    EXPECT_FLOAT_EQ(info.getArea(), 100.0f);
    PolygonInfo copy;
    copy = info;
    EXPECT_NE(copy.getTriangles().verts, info.getTriangles().verts);
    EXPECT_FLOAT_EQ(copy.getArea(), 100.0f);
    EXPECT_FLOAT_EQ(PolygonInfo().getArea(), 0.0f);
}

TEST_F(AutoPolygonTest, TheSquareIsTracedReducedAndGrown)
{
    AutoPolygon polygon(writeShape("square.png", autoPolySquare));
    ASSERT_TRUE(polygon.isLoaded());
    const Rect rect = polygon.pixelRect(Rect::ZERO);
    EXPECT_TRUE(rect.equals(Rect(0, 0, 64, 64)));
    Vec2 start;
    ASSERT_TRUE(polygon.findFirstOpaquePixel(rect, 0.05f, &start));
    EXPECT_EQ(start, Vec2(20, 21));
    const std::vector<Vec2> outline = polygon.traceOutline(rect, start, 0.05f);
    EXPECT_EQ(outline, (std::vector<Vec2>{Vec2(20, 34), Vec2(30, 34), Vec2(30, 44), Vec2(20, 44), Vec2(20, 43)}));
    const std::vector<Vec2> reduced = polygon.reducePoints(outline, rect, 2.0f);
    EXPECT_EQ(reduced, outline);
    EXPECT_TRUE(loggedStartingWith("AUTOPOLYGON: cannot reduce points for"));
    const std::vector<Vec2> grown = polygon.expandPoints(reduced, rect, 2.0f);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Vec2& p : grown) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    EXPECT_FLOAT_EQ(left, 18.0f);
    EXPECT_FLOAT_EQ(right, 32.0f);
    EXPECT_FLOAT_EQ(bottom, 32.0f);
    EXPECT_FLOAT_EQ(top, 46.0f);

    PolygonInfo info = polygon.buildPolygon();
    EXPECT_TRUE(info.getRect().equals(Rect(0, 0, 64, 64)));
    EXPECT_NEAR(info.getArea(), 14.0f * 14.0f, 4.0f);
    // Texture coordinates cover the square's part of the image.
    for (int i = 0; i < info.getVertCount(); ++i) {
        const V3F_C4B_T2F& v = info.getTriangles().verts[i];
        EXPECT_FLOAT_EQ(v.texCoords.u, v.vertices.x / 64.0f);
        EXPECT_FLOAT_EQ(v.texCoords.v, (64.0f - v.vertices.y) / 64.0f);
    }
}

TEST_F(AutoPolygonTest, GeneratedShapesTable)
{
    struct Case {
        const char* name;
        AlphaShape alpha;
        // Image pixels that must and must not be covered (rows from the top).
        std::vector<std::pair<int, int>> covered;
        std::vector<std::pair<int, int>> uncovered;
        int maxVertices;
        // Whether every opaque pixel lies on the traced island.
        bool oneIsland;
    };
    const std::vector<Case> cases = {
        {"solid disc", autoPolyDisc, {{32, 32}, {32, 13}, {13, 32}, {50, 32}}, {{2, 2}, {61, 61}, {5, 60}}, 24, true},
        // One outline: the hole of a ring is part of its polygon.
        {"ring with a hole", autoPolyRing, {{32, 32}, {32, 9}, {55, 32}}, {{1, 1}, {62, 62}}, 28, true},
        // The trace follows the first island found (row by row, left first).
        {"two islands", autoPolyIslands, {{10, 25}, {22, 40}}, {{48, 30}, {60, 5}}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoPolygon polygon(writeShape("shape.png", c.alpha));
        const Rect rect = polygon.pixelRect(Rect::ZERO);
        Vec2 start;
        ASSERT_TRUE(polygon.findFirstOpaquePixel(rect, 0.05f, &start));
        const std::vector<Vec2> outline = polygon.traceOutline(rect, start, 0.05f);
        const std::vector<Vec2> reduced = polygon.reducePoints(outline, rect, 2.0f);
        if (outline.size() >= 9) {
            EXPECT_LT(reduced.size(), outline.size());
        }

        PolygonInfo info = polygon.buildPolygon(Rect::ZERO, 2.0f, 0.05f);
        ASSERT_GT(info.getVertCount(), 2);
        EXPECT_LE(info.getVertCount(), c.maxVertices);
        EXPECT_EQ(info.getTrianglesCount(), info.getVertCount() - 2); // a simple polygon without holes
        EXPECT_GT(info.getArea(), 0.0f);

        const std::vector<bool> covered = coverage(info);
        for (auto [x, y] : c.covered)
            EXPECT_TRUE(covered[static_cast<std::size_t>(y) * kShapeSide + x]) << x << "," << y << " not covered";
        for (auto [x, y] : c.uncovered)
            EXPECT_FALSE(covered[static_cast<std::size_t>(y) * kShapeSide + x]) << x << "," << y << " covered";
        // Every opaque pixel of the traced island is covered, and the mesh
        // covers less than the whole image.
        std::size_t total = 0;
        for (int y = 0; y < kShapeSide; ++y) {
            for (int x = 0; x < kShapeSide; ++x) {
                const bool isCovered = covered[static_cast<std::size_t>(y) * kShapeSide + x];
                total += isCovered ? 1 : 0;
                if (c.oneIsland && c.alpha(x, y) > 0) {
                    EXPECT_TRUE(isCovered) << x << "," << y;
                }
            }
        }
        EXPECT_LT(total, static_cast<std::size_t>(kShapeSide * kShapeSide * 3 / 4));
    }
}

TEST_F(AutoPolygonTest, ImagesWithoutAPolygonAreRefusedWithALogLine)
{
    struct Case {
        const char* name;
        std::function<std::string()> file;
        Rect rect;
        const char* logPrefix;
    };
    const std::vector<Case> cases = {
        {"fully transparent", [this] { return writeShape("clear.png", [](int, int) { return std::uint8_t(0); }); },
         Rect::ZERO, "AUTOPOLYGON: no polygon for"},
        {"no alpha channel", [this] { return writeShape("rgb.png", autoPolyDisc, 3); }, Rect::ZERO, "AUTOPOLYGON: "},
        {"missing file", [this] { return tree.path("absent.png"); }, Rect::ZERO, "AUTOPOLYGON: cannot load"},
        {"rectangle outside the image", [this] { return writeShape("disc.png", autoPolyDisc); }, Rect(100, 100, 10, 10),
         "AUTOPOLYGON: no polygon for"},
        {"negative size", [this] { return writeShape("disc.png", autoPolyDisc); }, Rect(40, 40, -20, -20),
         "AUTOPOLYGON: no polygon for"},
        {"empty rectangle away from the origin", [this] { return writeShape("disc.png", autoPolyDisc); },
         Rect(10, 10, 0, 0), "AUTOPOLYGON: no polygon for"},
        // The last row of a rectangle never counts, so one row has no edge.
        {"one row", [this] { return writeShape("disc.png", autoPolyDisc); }, Rect(0, 32, 64, 1),
         "AUTOPOLYGON: cannot trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture->clear();
        PolygonInfo info = AutoPolygon::generatePolygon(c.file(), c.rect);
        EXPECT_EQ(info.getVertCount(), 0);
        EXPECT_EQ(info.getTrianglesCount(), 0);
        EXPECT_TRUE(loggedStartingWith(c.logPrefix));
    }
}

TEST_F(AutoPolygonTest, RectanglesSelectPartOfTheImage)
{
    struct Case {
        const char* name;
        AlphaShape alpha;
        Rect rect;
        // The rectangle read, in pixels, after clipping to the image.
        Rect pixels;
        // Bounds of the mesh, relative to the rectangle's bottom-left corner.
        Rect inner; // the opaque part: always covered
    };
    const std::vector<Case> cases = {
        // Only the right island lies in the right half.
        {"right half of two islands", autoPolyIslands, Rect(32, 0, 32, 64), Rect(32, 0, 32, 64), Rect(8, 20, 16, 24)},
        // A rectangle past the image is cut at the image's edges.
        {"corner past the image", autoPolyDisc, Rect(40, 40, 100, 100), Rect(40, 40, 24, 24), Rect(0, 14, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolygonInfo info = AutoPolygon::generatePolygon(writeShape("part.png", c.alpha), c.rect);
        ASSERT_GT(info.getVertCount(), 2);
        EXPECT_TRUE(info.getRect().equals(c.pixels));
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (int i = 0; i < info.getVertCount(); ++i) {
            const V3F_C4B_T2F& v = info.getTriangles().verts[i];
            left = std::min(left, v.vertices.x);
            right = std::max(right, v.vertices.x);
            bottom = std::min(bottom, v.vertices.y);
            top = std::max(top, v.vertices.y);
            // Texture coordinates stay inside the rectangle's part of the image.
            EXPECT_GE(v.texCoords.u, c.pixels.getMinX() / kShapeSide);
            EXPECT_LE(v.texCoords.u, c.pixels.getMaxX() / kShapeSide);
            EXPECT_GE(v.texCoords.v, c.pixels.getMinY() / kShapeSide);
            EXPECT_LE(v.texCoords.v, c.pixels.getMaxY() / kShapeSide);
        }
        EXPECT_GE(left, 0.0f);
        EXPECT_GE(bottom, 0.0f);
        EXPECT_LE(right, c.pixels.size.width);
        EXPECT_LE(top, c.pixels.size.height);
        EXPECT_LE(left, c.inner.getMinX());
        EXPECT_LE(bottom, c.inner.getMinY());
        EXPECT_GE(right, c.inner.getMaxX());
        EXPECT_GE(top, c.inner.getMaxY());
        // Grown by epsilon (2) at most, beyond the opaque part.
        EXPECT_GE(left, c.inner.getMinX() - 3.0f);
        EXPECT_LE(right, c.inner.getMaxX() + 3.0f);
    }
}

TEST_F(AutoPolygonTest, ThresholdAndEpsilonBounds)
{
    // Alpha 1 counts as opaque at the default threshold, not at 254.
    const std::string faint = writeShape("faint.png", [](int x, int y) { return autoPolyDisc(x, y) ? 1 : 0; });
    EXPECT_GT(AutoPolygon::generatePolygon(faint).getVertCount(), 0);
    logCapture->clear();
    EXPECT_EQ(AutoPolygon::generatePolygon(faint, Rect::ZERO, 2.0f, 254.0f).getVertCount(), 0);
    EXPECT_TRUE(loggedStartingWith("AUTOPOLYGON: no polygon for"));

    // A single opaque pixel still gets a mesh around it.
    const std::string dot =
        writeShape("dot.png", [](int x, int y) { return std::uint8_t(x == 5 && y == 5 ? 255 : 0); });
    EXPECT_GE(AutoPolygon::generatePolygon(dot).getVertCount(), 3);

    // An epsilon beyond half the smaller side is clamped in the reduction.
    AutoPolygon polygon(writeShape("disc.png", autoPolyDisc));
    const Rect rect = polygon.pixelRect(Rect::ZERO);
    Vec2 start;
    ASSERT_TRUE(polygon.findFirstOpaquePixel(rect, 0.05f, &start));
    const std::vector<Vec2> outline = polygon.traceOutline(rect, start, 0.05f);
    EXPECT_EQ(polygon.reducePoints(outline, rect, 1000.0f), polygon.reducePoints(outline, rect, 32.0f));
}

TEST(PolygonTriangulatorTest, SimplePolygonsOfEitherWinding)
{
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        std::size_t triangles;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"square", {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)}, 2, true},
        {"clockwise square", {Vec2(0, 0), Vec2(0, 4), Vec2(4, 4), Vec2(4, 0)}, 2, true},
        {"concave L", {Vec2(0, 0), Vec2(4, 0), Vec2(4, 1), Vec2(1, 1), Vec2(1, 4), Vec2(0, 4)}, 4, true},
        {"a point on an edge", {Vec2(0, 0), Vec2(2, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)}, 3, true},
        {"a spike back along an edge", {Vec2(0, 0), Vec2(4, 0), Vec2(2, 0), Vec2(2, 4)}, 1, true},
        {"two points", {Vec2(0, 0), Vec2(1, 1)}, 0, false},
        {"a line", {Vec2(0, 0), Vec2(1, 1), Vec2(2, 2)}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned> out;
        EXPECT_EQ(PolygonTriangulator::triangulate(c.points, out), c.ok);
        EXPECT_EQ(out.size(), c.triangles * 3);
        float area = 0.0f;
        for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
            const Vec2 &a = c.points[out[i]], &b = c.points[out[i + 1]], &d = c.points[out[i + 2]];
            const float twice = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            EXPECT_GT(twice, 0.0f); // counter-clockwise
            area += twice / 2;
        }
        if (c.ok) {
            float expected = 0.0f;
            for (std::size_t i = 0; i < c.points.size(); ++i) {
                const Vec2& p = c.points[i];
                const Vec2& q = c.points[(i + 1) % c.points.size()];
                expected += (p.x * q.y - q.x * p.y) / 2;
            }
            EXPECT_FLOAT_EQ(area, std::fabs(expected));
        }
    }
}

} // namespace
} // namespace e2d
