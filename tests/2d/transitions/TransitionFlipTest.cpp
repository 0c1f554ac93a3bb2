/*
 * Checks the flip and zoom-flip transitions by comparing scene transforms instead of pixels, so
 * the scenes can stay empty. A flip has two halves of 0.5 s: the outgoing scene turns away, then
 * the incoming one turns in. One table of cases feeds both main tests, which stop a transition in
 * the middle of one half and compare the turning scene with a twin put through the same orbit by
 * hand. Each case then runs to its end so that the next starts from an ordinary scene.
 */
#include "2d/transitions/TransitionTestSupport.h"

#include "2d/motion/OrbitCamera.h"
#include "2d/transitions/TransitionFlipAngular.h"
#include "2d/transitions/TransitionFlipX.h"
#include "2d/transitions/TransitionFlipY.h"
#include "2d/transitions/TransitionZoomFlipAngular.h"
#include "2d/transitions/TransitionZoomFlipX.h"
#include "2d/transitions/TransitionZoomFlipY.h"
#include "base/events/EventDispatcher.h"

#include <functional>

namespace e2d {
namespace {

using test::TransitionFixture;

using Maker = std::function<TransitionScene*(float, Scene*)>;

class TransitionFlipTest : public TransitionFixture {
protected:
    // A one-second transition made by `maker`, stopped after the actions
    // have had `steps` steps of 0.25 s (their first step is time 0).
    TransitionScene* start(const Maker& maker, int steps)
    {
        outScene = Scene::create();
        director->replaceScene(outScene);
        frame();
        inScene = Scene::create();
        TransitionScene* transition = maker(1.0f, inScene);
        director->replaceScene(transition);
        frame();
        // As the first step counts as time 0, n steps reach (n - 1) * 0.25 s: 2 steps stop at 0.25
        // s, the middle of the first half, and 4 at 0.75 s, the middle of the second.
        frames(steps, 0.25f);
        return transition;
    }

    // What `scene` should look like with the given camera orbit half-way
    // through and the given scale: a twin scene put through the same steps.
    static void expectOrbitHalfWay(Scene* scene, float angleZ, float deltaZ, float angleX, float scale)
    {
        Scene* twin = Scene::create();
        twin->setScale(scale);
        // Lasts half of the one-second transition, with radius 1 and no change of radius or of the
        // X angle, so only the Z angle moves.
        OrbitCamera* camera = OrbitCamera::create(0.5f, 1, 0, angleZ, deltaZ, angleX, 0);
        camera->startWithTarget(twin);
        // update() takes progress from 0 to 1, not seconds: a start of 270 with a delta of 90
        // stands at 315 here. The action needs its target first, hence startWithTarget() before
        // it.
        camera->update(0.5f);
        const Mat4& want = twin->getNodeToParentTransform();
        const Mat4& got = scene->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got.m[i], want.m[i], 1e-3f) << "element " << i;
    }

    Scene* outScene = nullptr;
    Scene* inScene = nullptr;
};

// Expected orbit angles in degrees. The incoming scene ends face-on either way, as 270 + 90 = 360
// and 90 - 90 = 0. There is no outgoing Z angle because that turn starts at 0; zoom marks the
// flips that also scale.
struct FlipCase {
    const char* name;
    Maker maker;
    float inAngleZ;
    float deltaZ;
    float inAngleX;
    float outAngleX;
    bool zoom;
};

// Both orientations, the defaults, and a stray orientation value per axis.
const std::vector<FlipCase>& flipCases()
{
    // Lambdas are used because a default argument is lost when a function is called through a
    // pointer or std::function; a direct call is needed to exercise the default orientation. The
    // stray value 7 is expected to turn like the non-default orientation, 90 and -90.
    static const std::vector<FlipCase> cases = {
        {"FlipX default", [](float d, Scene* s) { return TransitionFlipX::create(d, s); }, 270, 90, 0, 0, false},
        {"FlipX 0", [](float d, Scene* s) { return TransitionFlipX::create(d, s, 0); }, 90, -90, 0, 0, false},
        {"FlipX 7", [](float d, Scene* s) { return TransitionFlipX::create(d, s, 7); }, 90, -90, 0, 0, false},
        {"FlipY default", [](float d, Scene* s) { return TransitionFlipY::create(d, s); }, 270, 90, 90, 90, false},
        {"FlipY 1", [](float d, Scene* s) { return TransitionFlipY::create(d, s, 1); }, 90, -90, 90, 90, false},
        {"FlipY 7", [](float d, Scene* s) { return TransitionFlipY::create(d, s, 7); }, 90, -90, 90, 90, false},
        {"FlipAngular default", [](float d, Scene* s) { return TransitionFlipAngular::create(d, s); }, 270, 90, -45, 45,
         false},
        {"FlipAngular 0", [](float d, Scene* s) { return TransitionFlipAngular::create(d, s, 0); }, 90, -90, -45, 45,
         false},
        {"ZoomFlipX default", [](float d, Scene* s) { return TransitionZoomFlipX::create(d, s); }, 270, 90, 0, 0, true},
        {"ZoomFlipX 0", [](float d, Scene* s) { return TransitionZoomFlipX::create(d, s, 0); }, 90, -90, 0, 0, true},
        {"ZoomFlipY default", [](float d, Scene* s) { return TransitionZoomFlipY::create(d, s); }, 270, 90, 90, 90,
         true},
        {"ZoomFlipY 7", [](float d, Scene* s) { return TransitionZoomFlipY::create(d, s, 7); }, 90, -90, 90, 90, true},
        {"ZoomFlipAngular default", [](float d, Scene* s) { return TransitionZoomFlipAngular::create(d, s); }, 270, 90,
         -45, 45, true},
        {"ZoomFlipAngular 0", [](float d, Scene* s) { return TransitionZoomFlipAngular::create(d, s, 0); }, 90, -90,
         -45, 45, true},
    };
    return cases;
}

TEST_F(TransitionFlipTest, TheOldSceneTurnsAwayInTheFirstHalf)
{
    for (const FlipCase& c : flipCases()) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = start(c.maker, 2);
        ASSERT_NE(transition, nullptr);
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_TRUE(transition->isInSceneOnTop());
        EXPECT_FALSE(inScene->isVisible());
        EXPECT_TRUE(outScene->isVisible());
        // The old scene always starts face-on and turns the same way as the new one.
        expectOrbitHalfWay(outScene, 0, c.deltaZ, c.outAngleX, c.zoom ? 0.75f : 1.0f);
        if (c.zoom) {
            // The new scene is still hidden but already waits at half size, ready to grow in the
            // second half.
            EXPECT_FLOAT_EQ(inScene->getScale(), 0.5f);
        }
        ASSERT_GT(framesUntilRunning(inScene), 0);
    }
}

TEST_F(TransitionFlipTest, TheNewSceneTurnsInInTheSecondHalfAndTakesOver)
{
    for (const FlipCase& c : flipCases()) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = start(c.maker, 4);
        ASSERT_EQ(director->getRunningScene(), transition);
        EXPECT_TRUE(inScene->isVisible());
        EXPECT_FALSE(outScene->isVisible());
        // Event dispatch stays off while the transition runs and is checked to be on again after
        // the hand-over.
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        // The new scene grows from 0.5 to 1, so the middle of its turn is again 0.75.
        expectOrbitHalfWay(inScene, c.inAngleZ, c.deltaZ, c.inAngleX, c.zoom ? 0.75f : 1.0f);

        Scene* in = inScene;
        // Two more steps end the turn; the hand-over follows on the next tick.
        const int taken = framesUntilRunning(in);
        EXPECT_GT(taken, 0);
        EXPECT_LE(taken, 4);
        EXPECT_TRUE(in->isVisible());
        EXPECT_FLOAT_EQ(in->getScale(), 1.0f);
        // An exact comparison with an untouched scene: the orbit must leave no trace in the final
        // transform, which the scale check alone would not show.
        EXPECT_TRUE(in->getNodeToParentTransform() == Scene::create()->getNodeToParentTransform());
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    }
}

TEST_F(TransitionFlipTest, FlipsRefuseASceneThatIsAlreadyRunning)
{
    Scene* running = Scene::create();
    director->replaceScene(running);
    // The switch takes effect in a frame, so without this one the scene would not be running yet
    // when create() is called.
    frame();
    EXPECT_EQ(TransitionFlipX::create(1.0f, running), nullptr);
    EXPECT_EQ(TransitionZoomFlipY::create(1.0f, running, 1), nullptr);
    // A null incoming scene is refused in the same way, with a null result.
    EXPECT_EQ(TransitionFlipAngular::create(1.0f, nullptr), nullptr);
}

} // namespace
} // namespace e2d
