#include "2d/transitions/TransitionTestSupport.h"

#include "2d/transitions/TransitionJumpZoom.h"
#include "2d/transitions/TransitionMoveInB.h"
#include "2d/transitions/TransitionMoveInL.h"
#include "2d/transitions/TransitionMoveInR.h"
#include "2d/transitions/TransitionMoveInT.h"
#include "2d/transitions/TransitionRotoZoom.h"
#include "2d/transitions/TransitionShrinkGrow.h"
#include "2d/transitions/TransitionSlideInB.h"
#include "2d/transitions/TransitionSlideInL.h"
#include "2d/transitions/TransitionSlideInR.h"
#include "2d/transitions/TransitionSlideInT.h"

#include <functional>

namespace e2d {
namespace {

using test::TransitionFixture;

using Maker = std::function<TransitionScene*(float, Scene*)>;

class TransitionMoveTest : public TransitionFixture {
protected:
    // Runs `maker`'s transition of one second from a fresh scene to another
    // and stops when the actions have had `steps` steps of 0.25 s (the
    // first step of an action counts as time 0).
    TransitionScene* start(const Maker& maker, int steps)
    {
        outScene = Scene::create();
        director->replaceScene(outScene);
        frame();
        inScene = Scene::create();
        TransitionScene* transition = maker(1.0f, inScene);
        director->replaceScene(transition);
        frame();
        frames(steps, 0.25f);
        return transition;
    }
    Scene* outScene = nullptr;
    Scene* inScene = nullptr;
};

// The window is 256 points square. Moves and slides are eased out at rate 2
// (progress t becomes sqrt(t)), so at t = 0.25 they are half-way.
TEST_F(TransitionMoveTest, PositionsHalfWayThroughTheMovesAndSlides)
{
    struct Case {
        const char* name;
        Maker maker;
        Vec2 in;
        Vec2 out;
        bool inOnTop;
    };
    const float slide = 255.5f / 2;
    const std::vector<Case> cases = {
        {"MoveInL", TransitionMoveInL::create, {-128, 0}, {0, 0}, true},
        {"MoveInR", TransitionMoveInR::create, {128, 0}, {0, 0}, true},
        {"MoveInT", TransitionMoveInT::create, {0, 128}, {0, 0}, true},
        {"MoveInB", TransitionMoveInB::create, {0, -128}, {0, 0}, true},
        {"SlideInL", TransitionSlideInL::create, {-slide, 0}, {slide, 0}, false},
        {"SlideInR", TransitionSlideInR::create, {slide, 0}, {-slide, 0}, true},
        {"SlideInT", TransitionSlideInT::create, {0, slide}, {0, -slide}, false},
        {"SlideInB", TransitionSlideInB::create, {0, -slide}, {0, slide}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = start(c.maker, 2);
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_EQ(transition->isInSceneOnTop(), c.inOnTop);
        EXPECT_NEAR(inScene->getPositionX(), c.in.x, 1e-3f);
        EXPECT_NEAR(inScene->getPositionY(), c.in.y, 1e-3f);
        EXPECT_NEAR(outScene->getPositionX(), c.out.x, 1e-3f);
        EXPECT_NEAR(outScene->getPositionY(), c.out.y, 1e-3f);
        Scene* target = inScene;
        ASSERT_GT(framesUntilRunning(target), 0);
        EXPECT_EQ(target->getPosition(), Vec2::ZERO);
    }
}

TEST_F(TransitionMoveTest, ZoomsScaleAndTurnTheScenes)
{
    // Rotate-zoom, a quarter through: the outgoing scene is half-way through
    // its spin and shrink (the first half of the duration).
    start(TransitionRotoZoom::create, 2);
    EXPECT_NEAR(outScene->getRotation(), 360.0f, 1e-3f);
    EXPECT_NEAR(outScene->getScale(), 1.0f + (0.001f - 1.0f) * 0.5f, 1e-4f);
    EXPECT_NEAR(inScene->getScale(), 0.001f, 1e-6f);
    EXPECT_EQ(inScene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A scene switch away from a running transition enters nothing: let
    // each transition end before the next starts.
    ASSERT_GT(framesUntilRunning(inScene), 0);

    // Jump-zoom starts the incoming scene at the right edge, half size; the
    // outgoing scene has shrunk to half size after the first quarter.
    start(TransitionJumpZoom::create, 1);
    EXPECT_EQ(inScene->getPosition(), Vec2(256.0f, 0.0f));
    EXPECT_EQ(inScene->getScale(), 0.5f);
    frames(1, 0.25f);
    EXPECT_NEAR(outScene->getScale(), 0.5f, 1e-4f);
    Scene* jumped = inScene;
    ASSERT_GT(framesUntilRunning(jumped), 0);
    EXPECT_EQ(jumped->getPosition(), Vec2::ZERO);
    EXPECT_EQ(jumped->getScale(), 1.0f);

    // Shrink-grow: anchors at the thirds; eased half-way at a quarter.
    start(TransitionShrinkGrow::create, 2);
    EXPECT_NEAR(inScene->getAnchorPoint().x, 2 / 3.0f, 1e-6f);
    EXPECT_NEAR(outScene->getAnchorPoint().x, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(inScene->getScale(), 0.001f + (1.0f - 0.001f) * 0.5f, 1e-4f);
    EXPECT_NEAR(outScene->getScale(), 1.0f + (0.01f - 1.0f) * 0.5f, 1e-4f);
}

} // namespace
} // namespace e2d
