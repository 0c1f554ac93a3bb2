/*
 * Checks a progress timer at two levels: the vertices it builds for radial and bar progress, and
 * the pixels those vertices produce. A timer has no vertices until a percentage is set that
 * differs from its current one, and changing the type or direction discards them, so the tests
 * configure a timer first and set its percentage last. Positions are divided by the 64-point
 * sprite size to give unit coordinates, which makes the expected tables independent of size. The
 * drawing tests put each timer in a scene of its own and probe chosen pixels.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/draw/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::CellTextureFixture;
using test::GLTestContext;

// Packed as red, green, blue, alpha; the same bytes that solidSprite writes into its texture.
constexpr std::uint32_t kProgressLit = 0xFF8000FFu;
constexpr std::uint32_t kProgressDark = 0x000000FFu;

class ProgressTimerTest : public CellTextureFixture {
protected:
    // A 64 x 64 sprite of one opaque colour.
    static Sprite* solidSprite()
    {
        std::vector<std::uint8_t> rgba(64 * 64 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 0xFF;
            rgba[i + 1] = 0x80;
            rgba[i + 2] = 0x00;
            rgba[i + 3] = 0xFF;
        }
        auto* texture = new Texture2D();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 64, 64, Size(64, 64));
        // Nearest sampling, so texels are not blended with their neighbours.
        texture->setAliasTexParameters();
        texture->autorelease();
        return Sprite::createWithTexture(texture);
    }

    // Draws one frame of a new scene holding only `node`.
    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        // The director can start with a scene only once; when a test shows several timers in turn,
        // the later ones have to replace the running scene.
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        runFrames(1);
    }

    // Unit (alpha) coordinates of the vertices: positions over the 64-point
    // sprite.
    static std::vector<Vec2> alphaPoints(const ProgressTimer* timer)
    {
        std::vector<Vec2> points;
        for (const V2F_C4B_T2F& v : timer->getVertices())
            points.emplace_back(v.vertices.x / 64.0f, v.vertices.y / 64.0f);
        return points;
    }
};

TEST_F(ProgressTimerTest, RadialVerticesSweepFromTwelveOClock)
{
    struct Case {
        const char* name;
        bool reverse;
        std::vector<float> percentages; // applied in turn
        std::vector<Vec2> alpha;
    };
    // The list is the centre, the top middle where the sweep starts, each corner passed, and the
    // point where the sweep ends. At 25% the sweep ends at (1, 0.5) after one corner, giving 4
    // vertices; 50% passes two corners and gives 5; 100% passes all four and gives 7. Reversing
    // mirrors x.
    const std::vector<Case> cases = {
        {"25%", false, {25}, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},
        {"25% reversed", true, {25}, {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}},
        {"50%", false, {50}, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {"back to 0%", false, {40, 0}, {{0.5f, 0.5f}, {0.5f, 1}, {0.5f, 1}}},
        {"100%", false, {100}, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* timer = ProgressTimer::create(solidSprite());
        ASSERT_NE(timer, nullptr);
        timer->setReverseDirection(c.reverse);
        // The 0% case goes through 40% first, because 0% on a new timer builds nothing. Coming
        // back leaves three vertices whose end equals the start, a slice with no area.
        for (float p : c.percentages)
            timer->setPercentage(p);
        const std::vector<Vec2> got = alphaPoints(timer);
        ASSERT_EQ(got.size(), c.alpha.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.alpha[i].x, 1e-5f) << "vertex " << i;
            EXPECT_NEAR(got[i].y, c.alpha[i].y, 1e-5f) << "vertex " << i;
            // Texture coordinates follow the same unit points (v grows down).
            const Tex2F& uv = timer->getVertices()[i].texCoords;
            EXPECT_NEAR(uv.u, c.alpha[i].x, 1e-5f);
            EXPECT_NEAR(uv.v, 1.0f - c.alpha[i].y, 1e-5f);
        }
    }
}

TEST_F(ProgressTimerTest, BarVerticesGrowFromTheMidpoint)
{
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        bool reverse;
        float percentage;
        Vec2 min, max;
        std::size_t count;
    };
    // The rate selects the axes that grow and the midpoint where they grow from. With midpoint x 0
    // and rate (1, 0), 50% covers x 0 to 0.5 at full height. In the reversed case min and max
    // bound the gap instead: half the width around 0.5 is 0.25 to 0.75.
    const Case cases[] = {
        {"left to right", {0, 0.5f}, {1, 0}, false, 50, {0, 0}, {0.5f, 1}, 4},
        {"bottom to top", {0.5f, 0}, {0, 1}, false, 25, {0, 0}, {1, 0.25f}, 4},
        {"whole", {0.5f, 0.5f}, {1, 1}, false, 100, {0, 0}, {1, 1}, 4},
        {"degenerate at 0%", {0.5f, 0.5f}, {1, 1}, false, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, 4},
        {"outer parts", {0.5f, 0.5f}, {1, 0}, true, 50, {0.25f, 0}, {0.75f, 1}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* timer = ProgressTimer::create(solidSprite());
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setReverseDirection(c.reverse);
        // Setting 0% on a new timer leaves it without vertices, so that case sets 1% first. The
        // other cases just set the same value twice.
        timer->setPercentage(c.percentage == 0 ? 1 : c.percentage);
        timer->setPercentage(c.percentage);
        const std::vector<Vec2> got = alphaPoints(timer);
        ASSERT_EQ(got.size(), c.count);
        // A reversed bar has 8 vertices, and the edges of the gap are the four that follow the
        // first two.
        const std::size_t first = c.reverse ? 2 : 0;
        // Strip order: top left, bottom left, top right, bottom right.
        const Vec2 expected[4] = {{c.min.x, c.max.y}, {c.min.x, c.min.y}, {c.max.x, c.max.y}, {c.max.x, c.min.y}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[first + i].x, expected[i].x, 1e-5f) << "vertex " << first + i;
            EXPECT_NEAR(got[first + i].y, expected[i].y, 1e-5f) << "vertex " << first + i;
        }
    }
}

TEST_F(ProgressTimerTest, PercentageClampsAndVertexLifeCycle)
{
    ProgressTimer* timer = ProgressTimer::create(solidSprite());
    EXPECT_TRUE(timer->getVertices().empty());
    EXPECT_EQ(timer->getContentSize(), Size(64, 64));
    timer->setPercentage(0);
    EXPECT_TRUE(timer->getVertices().empty()) << "0% on a new timer changes nothing";
    timer->setSprite(solidSprite());
    EXPECT_TRUE(timer->getVertices().empty()) << "a new sprite refreshes only existing vertices";

    // Clamped to 100, a radial timer holds the full 7 vertices: centre, start, four corners and
    // end.
    timer->setPercentage(150);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
    EXPECT_EQ(timer->getVertices().size(), 7u);
    timer->setPercentage(-5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.0f);

    // Vertices have to exist here, or the empty list after setType would prove nothing.
    timer->setPercentage(25);
    timer->setType(ProgressTimer::Type::BAR);
    EXPECT_TRUE(timer->getVertices().empty()) << "a new type discards the vertices";
    // Like setSprite, the rate setter does not create vertices; the next new percentage does.
    timer->setBarChangeRate(Vec2(1, 0));
    EXPECT_TRUE(timer->getVertices().empty());
    timer->setPercentage(30);
    EXPECT_EQ(timer->getVertices().size(), 4u);
    timer->setSprite(solidSprite());
    EXPECT_EQ(timer->getVertices().size(), 4u) << "a new sprite refreshes existing vertices";

    // Each component is clamped to 0 to 1 separately, so (-1, 2) becomes (0, 1).
    timer->setMidpoint(Vec2(-1, 2));
    EXPECT_EQ(timer->getMidpoint(), Vec2(0, 1));
    timer->setColor(Color3B(10, 20, 30));
    EXPECT_EQ(timer->getSprite()->getColor(), Color3B(10, 20, 30));
    // The colour goes to the sprite and also into the vertices already built.
    EXPECT_EQ(timer->getVertices()[0].colors.g, 20);
    timer->setOpacity(99);
    EXPECT_EQ(timer->getOpacity(), 99);

    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, PercentagesPastEitherEndClampAndNoNumberIsRefused)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float before; // -1: a new timer, its percentage never set
        float value;
        float expected;
    } cases[] = {
        {25, kNaN, 25},   {-1, kNaN, 0},   {25, kInf, 100},  {25, -kInf, 0},
        {25, 1e30f, 100}, {25, -1e30f, 0}, {100, kNaN, 100},
    };
    // Collects the log lines, so the test can tell a refusal that is reported from a clamp that is
    // silent.
    test::LogCapture logCapture;
    // The two types build their vertices differently, so each runs the whole table.
    for (ProgressTimer::Type type : {ProgressTimer::Type::RADIAL, ProgressTimer::Type::BAR}) {
        for (const Case& c : cases) {
            const std::string what =
                std::string(type == ProgressTimer::Type::BAR ? "bar " : "radial ") +
                StringUtils::format("%g then %g", static_cast<double>(c.before), static_cast<double>(c.value));
            ProgressTimer* timer = ProgressTimer::create(solidSprite());
            timer->setType(type);
            if (c.before >= 0)
                timer->setPercentage(c.before);
            // What a timer given the clamped value directly shows.
            ProgressTimer* reference = ProgressTimer::create(solidSprite());
            reference->setType(type);
            if (c.before >= 0)
                reference->setPercentage(c.before);
            // The reference went through the same earlier steps, so its vertices have to match
            // exactly, with no tolerance. For the new timer given NaN, both lists stay empty.
            reference->setPercentage(c.expected);

            // Drops lines logged while the two timers were set up, so that only the call under
            // test is judged.
            logCapture.clear();
            timer->setPercentage(c.value);
            EXPECT_EQ(timer->getPercentage(), c.expected) << what;
            const std::vector<Vec2> got = alphaPoints(timer);
            const std::vector<Vec2> expected = alphaPoints(reference);
            EXPECT_EQ(got.size(), expected.size()) << what;
            // A size mismatch above does not end the test, so the loop stops at the shorter list
            // to stay in bounds.
            for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
                EXPECT_TRUE(std::isfinite(got[i].x) && std::isfinite(got[i].y)) << what << " vertex " << i;
                EXPECT_EQ(got[i], expected[i]) << what << " vertex " << i;
            }
            if (std::isnan(c.value)) {
                // Exactly one line is expected, and it names the percentage the timer keeps,
                // printed as a whole number.
                EXPECT_EQ(logCapture.lines(),
                          std::vector<std::string>{
                              "ProgressTimer::setPercentage: nan refused: no percentage; the timer stays at " +
                              std::to_string(static_cast<int>(c.expected))})
                    << what;
            } else {
                EXPECT_TRUE(logCapture.empty()) << what;
            }
        }
    }
}

TEST_F(ProgressTimerTest, DrawnSlicesAndBarsReadBack)
{
    // Probes 16 points in from the centre of the 64-point timer at (128, 128).
    struct Probe {
        int x, y;
        bool lit;
    };
    struct Case {
        const char* name;
        ProgressTimer::Type type;
        bool reverse;
        Vec2 midpoint, rate;
        float percentage;
        std::vector<Probe> probes;
    };
    // The timer covers 96 to 160 on both axes, so lo and hi combine into one probe in the middle
    // of each quarter.
    const int lo = 112, hi = 144, mid = 128;
    // Radial progress lights the quarters clockwise from the top right, and reversed it starts at
    // the top left. The outer bar leaves a gap from 96 + 16 = 112 to 160 - 16 = 144; lo and hi
    // would sit right on its edges, so that case probes 100 and 156 in the strips and 128 in the
    // gap.
    const std::vector<Case> cases = {
        {"radial 25%",
         ProgressTimer::Type::RADIAL,
         false,
         {0.5f, 0.5f},
         {1, 1},
         25,
         {{hi, hi, true}, {hi, lo, false}, {lo, lo, false}, {lo, hi, false}}},
        {"radial 50%",
         ProgressTimer::Type::RADIAL,
         false,
         {0.5f, 0.5f},
         {1, 1},
         50,
         {{hi, hi, true}, {hi, lo, true}, {lo, lo, false}, {lo, hi, false}}},
        {"radial 75%",
         ProgressTimer::Type::RADIAL,
         false,
         {0.5f, 0.5f},
         {1, 1},
         75,
         {{hi, hi, true}, {hi, lo, true}, {lo, lo, true}, {lo, hi, false}}},
        {"radial 25% reversed",
         ProgressTimer::Type::RADIAL,
         true,
         {0.5f, 0.5f},
         {1, 1},
         25,
         {{hi, hi, false}, {hi, lo, false}, {lo, lo, false}, {lo, hi, true}}},
        {"bar left to right 50%",
         ProgressTimer::Type::BAR,
         false,
         {0, 0.5f},
         {1, 0},
         50,
         {{lo, hi, true}, {lo, lo, true}, {hi, hi, false}, {hi, lo, false}}},
        {"bar top to bottom 50%",
         ProgressTimer::Type::BAR,
         false,
         {0.5f, 1},
         {0, 1},
         50,
         {{lo, hi, true}, {hi, hi, true}, {lo, lo, false}, {hi, lo, false}}},
        {"bar outer parts 50%",
         ProgressTimer::Type::BAR,
         true,
         {0.5f, 0.5f},
         {1, 0},
         50,
         {{100, mid, true}, {mid, mid, false}, {156, mid, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressTimer* timer = ProgressTimer::create(solidSprite());
        timer->setType(c.type);
        timer->setReverseDirection(c.reverse);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        // Set after the type and direction, since changing either one afterwards would discard the
        // vertices and leave nothing to draw.
        timer->setPercentage(c.percentage);
        timer->setPosition(Vec2(128, 128));
        show(timer);
        for (const Probe& p : c.probes) {
            const std::uint32_t got = pixelUp(p.x, p.y);
            EXPECT_TRUE(GLTestContext::near(got, p.lit ? kProgressLit : kProgressDark, 8))
                << "(" << p.x << ", " << p.y << ") " << std::hex << got;
        }
    }
}

TEST_F(ProgressTimerTest, NothingIsDrawnWithoutVertices)
{
    ProgressTimer* timer = ProgressTimer::create(solidSprite());
    timer->setPercentage(60);
    // The change of direction discards the vertices built for 60%, and no new percentage follows.
    // A clockwise 60% would light the top right quarter, where the probe lies, so a dark pixel
    // there shows that the old vertices are not drawn.
    timer->setReverseDirection(true);
    timer->setPosition(Vec2(128, 128));
    show(timer);
    EXPECT_TRUE(GLTestContext::near(pixelUp(144, 144), kProgressDark, 8));
}

} // namespace
} // namespace e2d
