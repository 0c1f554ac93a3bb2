/*
 * Runs the frame driver against a fake director and a fake surface, to check what time step a
 * frame gets and when no frame runs at all. Frames the driver runs land in link.frames, while the
 * fields of FakeSurfaceState play the window's part: iconified, closing or absent. The driver, its
 * clock and its activity listener outlive a single test, so the fixture drops the driver before a
 * test and clears all three after it.
 */
#include "FakePlatformDirector.h"
#include "FakeSurface.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/FrameDriver.h"
#include "platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace e2d {
namespace {

using test::FakePlatformDirector;
using test::FakeSurface;
using test::FakeSurfaceState;

// A plain global because the driver takes the clock as a bare function. TearDown does not reset
// it, so a test sets it before the frames it measures.
double s_fakeNow = 0.0;
double fakeClock()
{
    return s_fakeNow;
}

class FrameDriverTest : public testing::Test {
protected:
    void SetUp() override { FrameDriver::destroyInstance(); }
    void TearDown() override
    {
        FrameDriver::destroyInstance();
        FrameDriver::setClockForTesting(nullptr);
        FrameDriver::setActivityListener(nullptr);
        // Pairs with the retain in makeView, and the pool's clear below drops the reference from
        // creation. Both belong here because the view's surface points at state, which dies with
        // the fixture.
        if (view)
            view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    GLViewImpl* makeView()
    {
        view = GLViewImpl::createWithSurface("test", std::make_unique<FakeSurface>(&state));
        view->retain();
        link.view = view;
        return view;
    }

    FakePlatformDirector link;
    FakeSurfaceState state;
    GLViewImpl* view = nullptr;
};

TEST_F(FrameDriverTest, IntervalIsRefreshesPerFrameAndZeroIsRaisedToOne)
{
    struct {
        double seconds;
        int interval;
    } cases[] = {{0.025, 1}, {1.0 / 60.0, 1}, {0.05, 3}, {0.25, 15}, {0.01, 1}, {0.0, 1}};
    for (const auto& c : cases) {
        FrameDriver::getInstance()->setAnimationInterval(c.seconds);
        EXPECT_EQ(FrameDriver::getInstance()->getInterval(), c.interval) << c.seconds;
        EXPECT_TRUE(FrameDriver::getInstance()->isRunning());
    }
    FrameDriver::destroyInstance();
    EXPECT_EQ(FrameDriver::getInstance()->getInterval(), 1);
    EXPECT_FALSE(FrameDriver::getInstance()->isRunning());
}

// Without a window the step is the set interval itself, so four frames of exactly 0.05 come out
// however long the run really takes.
TEST_F(FrameDriverTest, HeadlessRunsFixedStepsUpToTheLimit)
{
    makeView();
    FrameDriver* driver = FrameDriver::getInstance();
    driver->setAnimationInterval(0.05);
    EXPECT_EQ(driver->run(4), 4);
    ASSERT_EQ(link.frames.size(), 4u);
    for (float dt : link.frames)
        EXPECT_FLOAT_EQ(dt, 0.05f);
}

TEST_F(FrameDriverTest, StoppedOrInactiveRunsNothing)
{
    makeView();
    FrameDriver* driver = FrameDriver::getInstance();
    EXPECT_EQ(driver->run(3), 0); // never started
    driver->startMainLoop();
    driver->setAppActive(false);
    EXPECT_FALSE(driver->doCaller(1.0));
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(FrameDriverTest, EndingInsideAFrameStopsTheLoopSafely)
{
    makeView();
    FrameDriver::getInstance()->startMainLoop();
    int calls = 0;
    link.onFrame = [&](float) {
        if (++calls == 2)
            FrameDriver::destroyInstance();
    };
    // Two frames ran although ten were allowed: run must survive the loss of its own driver inside
    // the second callback and still return its count.
    EXPECT_EQ(FrameDriver::getInstance()->run(10), 2);
    // The callback holds calls by reference, so it is taken out before that local goes.
    link.onFrame = nullptr;
}

TEST_F(FrameDriverTest, WindowMeasuresTimeAndSkipsWhileIconified)
{
    state.window = true;
    makeView();
    FrameDriver::setClockForTesting(fakeClock);
    FrameDriver* driver = FrameDriver::getInstance();
    driver->setAnimationInterval(0.05);
    EXPECT_EQ(state.swapInterval, 3);
    s_fakeNow = 100.0;
    // Puts the last frame one interval back, at 99.95, so the frame at 100.0 measures 0.05 and not
    // zero. The next, at 100.2, measures the full 0.2 with no upper limit applied.
    driver->initLastDisplayTime();
    EXPECT_TRUE(driver->doCaller(100.0));
    EXPECT_NEAR(link.frames.back(), 0.05, 1e-6);
    EXPECT_TRUE(driver->doCaller(100.2));
    EXPECT_NEAR(link.frames.back(), 0.2, 1e-6);

    // Iconified: the window stands for an inactive application.
    driver->setAppActive(false);
    EXPECT_FALSE(driver->doCaller(101.0));
    s_fakeNow = 105.0;
    // Activation restarts the measurement at 104.95. Without that, this frame would get the five
    // seconds since the frame at 100.2.
    driver->setAppActive(true);
    EXPECT_TRUE(driver->doCaller(105.0));
    // Measured from the activation time minus one frame time.
    EXPECT_NEAR(link.frames.back(), 0.05, 1e-6);
    EXPECT_EQ(link.frames.size(), 3u);

    // The loop itself skips while the surface is iconified, then runs with
    // a time step measured from the return.
    link.frames.clear();
    // The surface answers "iconified" three times and then stops. Those passes run no frame and do
    // not count towards the two asked for.
    state.iconifiedQuestions = 3;
    s_fakeNow = 200.0;
    EXPECT_EQ(driver->run(2), 2);
    EXPECT_EQ(state.iconifiedQuestions, 0);
    ASSERT_EQ(link.frames.size(), 2u);
    EXPECT_NEAR(link.frames[0], 0.05, 1e-6);
    // And it stops when the window asks to close.
    state.closeRequested = true;
    EXPECT_EQ(driver->run(5), 0);
    EXPECT_EQ(link.frames.size(), 2u);
}

// Three iconified answers in a row make one false, and the return makes one true: the listener
// hears changes of state, not polls.
TEST_F(FrameDriverTest, IconifyAndRestoreReachTheActivityListenerOnce)
{
    std::vector<bool> heard;
    FrameDriver::setActivityListener([&heard](bool active) { heard.push_back(active); });
    state.window = true;
    makeView();
    FrameDriver::setClockForTesting(fakeClock);
    FrameDriver* driver = FrameDriver::getInstance();
    driver->setAnimationInterval(1.0 / 60.0);
    s_fakeNow = 10.0;
    state.iconifiedQuestions = 3;
    EXPECT_EQ(driver->run(1), 1);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    driver->setAppActive(true);
    EXPECT_EQ(heard.size(), 2u) << "no change, no call";
    FrameDriver::setActivityListener(nullptr);
    driver->setAppActive(false);
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
} // namespace e2d
