/*
 * Checks that a SpriteFrame reports the same geometry in pixels and in points, and that it finds
 * its texture by object or by file name. The first test fixes the content scale factor at 2, so
 * each pixel value must be twice its point value; the second follows a file name through the
 * texture cache and into a clone.
 */
#include "2d/sprites/SpriteFixture.h"

#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "renderer/Texture2D.h"

#include <cmath>

namespace e2d {
namespace {

using test::SpriteFixture;
using SpriteFrameTest = SpriteFixture;

TEST_F(SpriteFrameTest, PixelsAndPointsFollowTheContentScaleFactor)
{
    director->setContentScaleFactor(2.0f);
    Texture2D* texture = director->getTextureCache()->addImage("atlas.png");
    ASSERT_NE(texture, nullptr);
    // This form takes pixels: 64 x 32 reads back as 32 x 16 points.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 32), true, Vec2(4, -2), Size(80, 40));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 32, 16));
    EXPECT_EQ(frame->getOffset(), Vec2(2, -1));
    EXPECT_EQ(frame->getOriginalSize(), Size(40, 20));
    EXPECT_TRUE(frame->isRotated());
    EXPECT_EQ(frame->getTexture(), texture);

    // The points form converts the other way.
    SpriteFrame* points = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4));
    // The short form takes points, so (1, 2, 3, 4) doubles. With no original size given, the size
    // of the rectangle stands in for it.
    EXPECT_EQ(points->getRectInPixels(), Rect(2, 4, 6, 8));
    EXPECT_EQ(points->getOriginalSizeInPixels(), Size(6, 8));
    EXPECT_FALSE(points->isRotated());

    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasCenterRect());
    frame->setCenterRectInPixels(Rect(10, 10, 20, 20));
    EXPECT_TRUE(frame->hasCenterRect());
    EXPECT_EQ(frame->getCenterRect(), Rect(5, 5, 10, 10));

    frame->setOriginalSize(Size(1, 1));
    // Setting the size in points leaves the pixel size as it was, unlike setOffset and
    // setRectInPixels below, which update both units.
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(80, 40));
    frame->setOffset(Vec2(3, 3));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(6, 6));
    frame->setRectInPixels(Rect(2, 2, 4, 4));
    EXPECT_EQ(frame->getRect(), Rect(1, 1, 2, 2));
}

TEST_F(SpriteFrameTest, FileNameFramesAskTheCacheAndCloneKeepsTheName)
{
    EXPECT_EQ(SpriteFrame::create("missing.png", Rect(0, 0, 4, 4)), nullptr);
    SpriteFrame* frame = SpriteFrame::create("atlas.png", Rect(0, 0, 8, 8));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTextureFilename(), "atlas.png");
    Texture2D* texture = frame->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, director->getTextureCache()->getTextureForKey("atlas.png"));

    frame->setAnchorPoint(Vec2(0.25f, 0.75f));
    frame->setCenterRectInPixels(Rect(1, 1, 2, 2));
    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    // A clone that lost the name would show nothing.
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_EQ(copy->getRectInPixels(), frame->getRectInPixels());
    // The clone carries the texture and rectangle over, but not the anchor or the centre rectangle
    // set above.
    EXPECT_FALSE(copy->hasAnchorPoint());
    EXPECT_FALSE(copy->hasCenterRect());
}

} // namespace
} // namespace e2d
