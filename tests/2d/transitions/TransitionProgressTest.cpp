#include "2d/transitions/TransitionTestSupport.h"

#include "2d/layers/LayerColor.h"
#include "2d/transitions/TransitionProgress.h"
#include "2d/transitions/TransitionProgressHorizontal.h"
#include "2d/transitions/TransitionProgressInOut.h"
#include "2d/transitions/TransitionProgressOutIn.h"
#include "2d/transitions/TransitionProgressRadialCCW.h"
#include "2d/transitions/TransitionProgressRadialCW.h"
#include "2d/transitions/TransitionProgressVertical.h"
#include "base/events/EventDispatcher.h"

#include <functional>
#include <ios>

namespace e2d {
namespace {

using test::GLTestContext;
using test::TransitionFixture;

using test::kBlue;
using test::kRed;
constexpr std::uint32_t kGreen = 0x00FF00FFu;

using Maker = std::function<TransitionScene*(float, Scene*)>;

class TransitionProgressTest : public TransitionFixture {
protected:
    // The old scene is blue with a green strip along its top quarter (so
    // a capture upside down would show); the new one is red. The
    // transition lasts one second; returns after the actions' first step.
    TransitionScene* start(const Maker& maker)
    {
        director->setClearColor(Color4F(0, 0, 0, 1));
        outScene = Scene::create();
        outScene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        LayerColor* strip = LayerColor::create(Color4B(0, 255, 0, 255), 256, 64);
        strip->setPosition(0, 192);
        outScene->addChild(strip);
        director->replaceScene(outScene);
        frame(0.0f);
        inScene = Scene::create();
        inScene->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        TransitionScene* transition = maker(1.0f, inScene);
        director->replaceScene(transition);
        frame(0.0f);
        frame(0.0f);
        return transition;
    }
    void expectPixel(int x, int y, std::uint32_t want)
    {
        const std::uint32_t got = pixel(x, y);
        EXPECT_TRUE(GLTestContext::near(got, want))
            << "at (" << x << ", " << y << ") got " << std::hex << got << " want " << want;
    }

    Scene* outScene = nullptr;
    Scene* inScene = nullptr;
};

struct Probe {
    int x;
    int y; // from the top
    std::uint32_t colour;
};

TEST_F(TransitionProgressTest, HalfWayTheCapturedPictureCoversItsShareAndTheNewSceneTakesOver)
{
    struct Case {
        const char* name;
        Maker maker;
        bool capturesOld;
        std::vector<Probe> halfWay;
    };
    const std::vector<Case> cases = {
        // The old picture keeps the sector clockwise from twelve o'clock.
        {"RadialCCW", TransitionProgressRadialCCW::create, true, {{192, 128, kBlue}, {64, 128, kRed}}},
        {"RadialCW", TransitionProgressRadialCW::create, true, {{64, 128, kBlue}, {192, 128, kRed}}},
        {"Horizontal", TransitionProgressHorizontal::create, true, {{192, 128, kBlue}, {64, 128, kRed}}},
        {"Vertical", TransitionProgressVertical::create, true, {{128, 192, kBlue}, {128, 100, kRed}}},
        // Half of each side: the quarter-window rectangle in the middle.
        {"InOut",
         TransitionProgressInOut::create,
         false,
         {{128, 128, kRed}, {10, 246, kBlue}, {246, 246, kBlue}, {10, 10, kGreen}}},
        {"OutIn",
         TransitionProgressOutIn::create,
         true,
         {{128, 128, kBlue}, {10, 10, kRed}, {246, 246, kRed}, {128, 60, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionScene* transition = start(c.maker);
        ASSERT_NE(transition, nullptr);
        ASSERT_EQ(director->getRunningScene(), transition);
        // Kept past the hand-over to check it let go of its timer.
        transition->retain();
        EXPECT_FALSE(transition->isInSceneOnTop());
        EXPECT_FALSE(director->getEventDispatcher()->isEnabled());
        // The captured old scene is hidden behind its picture at once.
        EXPECT_EQ(outScene->isVisible(), !c.capturesOld);
        // At the start the screen still shows the old scene, right way up.
        expectPixel(128, 10, kGreen);
        expectPixel(128, 200, kBlue);

        frame(0.5f);
        for (const Probe& p : c.halfWay)
            expectPixel(p.x, p.y, p.colour);

        Scene* in = inScene;
        ASSERT_GT(framesUntilRunning(in), 0);
        EXPECT_EQ(transition->getChildByTag(TransitionProgress::kProgressTimerTag), nullptr);
        transition->release();
        expectPixel(128, 10, kRed);
        expectPixel(128, 128, kRed);
        expectPixel(250, 250, kRed);
        EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
    }
}

// The base kind has no sweep to run: it shows the new scene for its
// duration and still hands over.
TEST_F(TransitionProgressTest, TheBaseKindWithoutATimerStillEndsOnTheNewScene)
{
    start(TransitionProgress::create);
    expectPixel(128, 128, kRed);
    Scene* in = inScene;
    const int taken = framesUntilRunning(in);
    EXPECT_GE(taken, 8);
    EXPECT_LE(taken, 10);
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());
}

} // namespace
} // namespace e2d
