/*
 * Checks how a follow action moves a layer so that a node inside it stays in the middle of a 960
 * by 640 window. The fixture fixes that window size and makes the hero a child of the layer.
 * Expected positions are half the window minus the hero's position, then limited by the world
 * rectangle if one is given. The last test runs the action through the director's frames to see
 * when it ends.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/actions/Follow.h"
#include "2d/core/Scene.h"

namespace e2d {
namespace {

using test::DirectorFixture;

class FollowTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked before the view is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::STRETCH);
        ASSERT_EQ(director->getWinSize(), Size(960, 640));
        layer = Node::create();
        hero = Node::create();
        layer->addChild(hero);
    }

    Node* layer = nullptr;
    Node* hero = nullptr;
};

TEST_F(FollowTest, KeepsTheFollowedNodeCentredWithinTheWorld)
{
    struct Case {
        const char* name;
        Rect world;
        Vec2 hero;
        Vec2 layer;
    };
    // Without a boundary the layer goes to (480 - 300, 320 - 200) = (180, 120). In the wide world
    // x is kept between 960 - 2000 = -1040 and 0: a hero at 1500 gives -1020, one at 1900 gives
    // -1420 and stops at -1040. The tall world is narrower than the window, so x is centred at
    // (960 - 500) / 2 = 230.
    const Case cases[] = {
        {"no boundary", Rect::ZERO, {300, 200}, {180, 120}},
        {"wide world, near its left end", Rect(0, 0, 2000, 640), {300, 200}, {0, 0}},
        {"wide world, inside", Rect(0, 0, 2000, 640), {1500, 200}, {-1020, 0}},
        {"wide world, past its right end", Rect(0, 0, 2000, 640), {1900, 500}, {-1040, 0}},
        {"tall world, centred across", Rect(0, 0, 500, 2000), {100, 1000}, {230, -680}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Follow* follow = Follow::create(hero, c.world);
        ASSERT_NE(follow, nullptr);
        hero->setPosition(c.hero);
        follow->startWithTarget(layer);
        follow->step(0.016f);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.layer.x);
        EXPECT_FLOAT_EQ(layer->getPositionY(), c.layer.y);
        EXPECT_FALSE(follow->isBoundaryFullyCovered());
    }

    Follow* wide = Follow::create(hero, Rect(0, 0, 2000, 640));
    EXPECT_FLOAT_EQ(wide->getLeftBoundary(), -1040);
    EXPECT_FLOAT_EQ(wide->getRightBoundary(), 0);
    EXPECT_FLOAT_EQ(wide->getTopBoundary(), 0);
    EXPECT_FLOAT_EQ(wide->getBottomBoundary(), 0);

    // With an offset the followed node sits off centre.
    Follow* offset = Follow::createWithOffset(hero, 40, -20);
    hero->setPosition(Vec2(300, 200));
    offset->startWithTarget(layer);
    offset->step(0.016f);
    // The centred position (180, 120) plus the offset (40, -20).
    EXPECT_EQ(layer->getPosition(), Vec2(220, 100));
    Follow* copy = offset->clone();
    copy->startWithTarget(layer);
    // Moved away first, so the check passes only if the copy's own step puts the layer back.
    layer->setPosition(Vec2(0, 0));
    copy->step(0.016f);
    EXPECT_EQ(layer->getPosition(), Vec2(220, 100));
}

TEST_F(FollowTest, AWorldSmallerThanTheWindowNeverMovesTheTarget)
{
    Follow* follow = Follow::create(hero, Rect(0, 0, 500, 300));
    EXPECT_TRUE(follow->isBoundaryFullyCovered());
    // Following would move the layer to (80, 220), so staying at (5, 5) shows the step left it
    // alone.
    layer->setPosition(Vec2(5, 5));
    hero->setPosition(Vec2(400, 100));
    follow->startWithTarget(layer);
    follow->step(0.016f);
    EXPECT_EQ(layer->getPosition(), Vec2(5, 5));
}

TEST_F(FollowTest, DoneWhenTheFollowedNodeLeavesTheRunningScene)
{
    EXPECT_EQ(Follow::create(nullptr), nullptr);
    Scene* scene = Scene::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    runFrames(1);
    Follow* follow = Follow::create(hero);
    layer->runAction(follow);
    runFrames(1);
    EXPECT_FALSE(follow->isDone());
    hero->setPosition(Vec2(100, 100));
    runFrames(1);
    EXPECT_EQ(layer->getPosition(), Vec2(380, 220));
    // Keeps the action alive when the frame below drops it from the layer; the release at the end
    // pairs with this.
    follow->retain();
    hero->removeFromParent();
    EXPECT_TRUE(follow->isDone());
    runFrames(1);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0u);
    follow->release();
}

} // namespace
} // namespace e2d
