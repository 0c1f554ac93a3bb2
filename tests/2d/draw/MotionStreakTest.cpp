/*
 * Drives a motion streak by hand, setting its head position and calling update with chosen time
 * steps, then reads back the points, vertices, colours and texture coordinates; the last test
 * renders the ribbon. An update ages the existing points and then may append the head as a new
 * one, so a position has to be set before the update meant to record it. The fixture fixes the
 * animation interval, from which the expected capacity is worked out, and restores it afterwards.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/draw/MotionStreak.h"

#include <cmath>
#include <vector>

namespace e2d {
namespace {

using test::CellTextureFixture;
using test::GLTestContext;

class MotionStreakTest : public CellTextureFixture {
protected:
    void SetUp() override
    {
        CellTextureFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        savedInterval = director->getAnimationInterval();
        // At 0.025 s a frame, the 0.5 s fade lasts 20 frames; the 22 slots expected of a streak
        // are two more than that.
        director->setAnimationInterval(0.025f);
    }
    void TearDown() override
    {
        if (Director::hasInstance())
            director->setAnimationInterval(savedInterval);
        CellTextureFixture::TearDown();
    }

    // fade 0.5 s, a white texture, white ribbon.
    MotionStreak* streak(float minSeg = -1.0f, float stroke = 10.0f)
    {
        return MotionStreak::create(0.5f, minSeg, stroke, Color3B(255, 255, 255), whiteTexture());
    }

    static Texture2D* whiteTexture()
    {
        // Sixteen opaque white texels, so the drawn colour comes from the vertex colours alone.
        std::vector<std::uint8_t> rgba(4 * 4 * 4, 0xFF);
        auto* texture = new Texture2D();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 4, 4, Size(4, 4));
        texture->autorelease();
        return texture;
    }

    float savedInterval = 0.0f;
};

TEST_F(MotionStreakTest, PointsAreAppendedAsTheHeadMovesFarEnough)
{
    MotionStreak* s = streak();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getMaxPoints(), 22u);
    s->update(0.01f);
    EXPECT_EQ(s->getPointCount(), 0u) << "no head yet";
    EXPECT_EQ(s->getPosition(), Vec2(0, 0));

    struct Step {
        Vec2 head;
        unsigned int count;
    };
    // Minimum segment -1 with stroke 10: 2 units.
    const Step steps[] = {
        {{10, 10}, 1}, {{11.5f, 10}, 1}, {{12.5f, 10}, 2}, {{13.5f, 10}, 2}, {{20, 10}, 3},
    };
    // Distance is measured from the last appended point, not the last head: 11.5 is 1.5 from 10
    // and is skipped, 12.5 is 2.5 away and is added, 13.5 is only 1 past that, and 20 is 7.5 past
    // it.
    for (const Step& step : steps) {
        s->setPosition(step.head);
        s->update(0.001f);
        EXPECT_EQ(s->getPointCount(), step.count) << step.head.x;
    }
    EXPECT_EQ(s->getPosition(), Vec2(20, 10));
    EXPECT_EQ(s->getPosition3D(), Vec3(20, 10, 0));
    EXPECT_EQ(s->Node::getPosition(), Vec2(0, 0)) << "the node itself stays put";

    // The ribbon is stroke wide around the horizontal points.
    const Vec2* v = s->getVertices();
    for (unsigned int i = 0; i < s->getPointCount() * 2; ++i)
        EXPECT_NEAR(std::fabs(v[i].y - 10.0f), 5.0f, 1e-4f) << "vertex " << i;
    // Texture coordinates run along the points.
    EXPECT_FLOAT_EQ(s->getTexCoords()[2].v, 1.0f / 3.0f);
    // Two vertices belong to each point, so entries 2 and 3 are the second of three points: v is 1
    // / 3, and u is 1 on its second side.
    EXPECT_FLOAT_EQ(s->getTexCoords()[3].u, 1.0f);

    // A head moving every frame fills at most the 22 slots.
    for (int i = 0; i < 40; ++i) {
        // Steps of 10 units pass the 2-unit minimum each time, and 40 updates of 0.001 s age a
        // point by only 0.04 s, so the cap is what limits the count and not fading.
        s->setPositionX(30.0f + 10.0f * static_cast<float>(i));
        s->update(0.001f);
    }
    EXPECT_EQ(s->getPointCount(), 22u);
    s->reset();
    EXPECT_EQ(s->getPointCount(), 0u);
}

TEST_F(MotionStreakTest, PointsFadeAndDie)
{
    MotionStreak* s = streak();
    s->setPosition(Vec2(50, 50));
    s->update(0.0f);
    ASSERT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getColors()[3], 255);
    // 0.1 s of a 0.5 s fade per update; the head stays, so nothing new.
    float state = 1.0f;
    for (int i = 0; i < 4; ++i) {
        s->update(0.1f);
        // Repeats the subtraction in float, 0.1 s times 1 / 0.5, so that truncating to a byte
        // rounds the same way as in the streak.
        state -= 0.1f * 2.0f;
        ASSERT_EQ(s->getPointCount(), 1u) << "update " << i;
        EXPECT_EQ(s->getColors()[3], static_cast<std::uint8_t>(state * 255.0f));
        EXPECT_EQ(s->getColors()[7], s->getColors()[3]);
    }
    // The fifth update leaves a sliver of life (float steps of 0.2); the
    // sixth kills the point, and the still head is appended afresh.
    s->update(0.1f);
    ASSERT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getColors()[3], 0);
    s->update(0.1f);
    ASSERT_EQ(s->getPointCount(), 1u);
    EXPECT_EQ(s->getColors()[3], 255);
}

TEST_F(MotionStreakTest, ColourAndOpacity)
{
    MotionStreak* s = streak();
    s->setPosition(Vec2(0, 0));
    s->update(0.01f);
    s->setOpacity(10);
    // The value 10 is not kept: transparency comes from the age of each point.
    EXPECT_EQ(s->getOpacity(), 0);
    s->setColor(Color3B(255, 0, 0));
    s->setPosition(Vec2(10, 0));
    s->update(0.01f);
    ASSERT_EQ(s->getPointCount(), 2u);
    EXPECT_EQ(s->getColors()[1], 255) << "the old point keeps its colour";
    // A point has two vertices of four colour bytes, so the second point starts at byte 8 and 8 +
    // 1 is its green.
    EXPECT_EQ(s->getColors()[8 + 1], 0) << "the new point takes the new colour";
    s->tintWithColor(Color3B(0, 0, 255));
    for (unsigned int vertex = 0; vertex < 4; ++vertex) {
        EXPECT_EQ(s->getColors()[vertex * 4], 0);
        EXPECT_EQ(s->getColors()[vertex * 4 + 2], 255);
    }
    // The first point has aged 0.01 s of 0.5 s, which leaves about 98% of 255, or 249.
    EXPECT_GT(s->getColors()[3], 200) << "alphas stay";

    // A fade time has to be positive; zero and negative values yield no streak.
    EXPECT_EQ(MotionStreak::create(0.0f, -1, 10, Color3B(255, 255, 255), whiteTexture()), nullptr);
    EXPECT_EQ(MotionStreak::create(-1.0f, -1, 10, Color3B(255, 255, 255), whiteTexture()), nullptr);
}

TEST_F(MotionStreakTest, TheRibbonIsDrawnBehindTheHead)
{
    MotionStreak* s = streak(-1.0f, 20.0f);
    s->setPosition(Vec2(20, 128));
    s->update(0.001f);
    s->setPosition(Vec2(220, 128));
    s->update(0.001f);
    ASSERT_EQ(s->getPointCount(), 2u);
    // Frozen, so the frame's own update does not age the ribbon.
    s->unscheduleUpdate();
    // The ribbon runs from x 20 to 220 and, with a stroke of 20, from y 118 to 138. The first two
    // probes fall inside it, the third above it and the last beyond the head.
    drawOneFrame(s);
    EXPECT_TRUE(GLTestContext::near(pixelUp(200, 128), 0xFFFFFFFFu, 12)) << std::hex << pixelUp(200, 128);
    EXPECT_TRUE(GLTestContext::near(pixelUp(120, 125), 0xFFFFFFFFu, 12)) << std::hex << pixelUp(120, 125);
    EXPECT_TRUE(GLTestContext::near(pixelUp(120, 145), 0x000000FFu, 8)) << std::hex << pixelUp(120, 145);
    EXPECT_TRUE(GLTestContext::near(pixelUp(240, 128), 0x000000FFu, 8)) << std::hex << pixelUp(240, 128);
}

} // namespace
} // namespace e2d
