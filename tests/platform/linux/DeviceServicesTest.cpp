/*
 * Feeds hand-made samples to the accelerometer dispatcher and checks what a listener receives,
 * then checks the density, vibration and keep-awake settings of Device. A sample enters through
 * accelerometer() with its own timestamp, is held back or passed on according to the switch and
 * the interval, is turned to the screen orientation, and reaches the received list through the
 * fake director's event dispatcher. The accelerometer dispatcher is shared, so the fixture
 * restores its switch, interval and orientation after each test. The density test likewise puts
 * back the environment variable it changes.
 */
#include "platform/FakePlatformDirector.h"

#include "base/events/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "platform/linux/CCAccelerometerDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace e2d;

namespace {

class AccelerometerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Samples are copied into the list, so a test can examine them after the dispatch is over.
        listener = EventListenerAcceleration::create([this](Acceleration* a, Event*) { received.push_back(*a); });
        link.dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        Device::setAccelerometerEnabled(false);
        Device::setAccelerometerInterval(static_cast<float>(CCAccelerometerDispatcher::kDefaultInterval));
        dispatcher()->setStatusBarOrientation(CCAccelerometerDispatcher::kPortrait);
        link.dispatcher->removeEventListener(listener);
    }
    static CCAccelerometerDispatcher* dispatcher()
    {
        return CCAccelerometerDispatcher::sharedAccelerometerDispatcher();
    }

    test::FakePlatformDirector link;
    EventListenerAcceleration* listener = nullptr;
    std::vector<Acceleration> received;
};

TEST_F(AccelerometerTest, SamplesArriveOnlyWhileEnabledAndNoMoreOftenThanTheInterval)
{
    EXPECT_FALSE(dispatcher()->accelerometer(0.1, 0.2, 0.3, 0.0));
    EXPECT_TRUE(received.empty());

    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.05f);
    EXPECT_NEAR(dispatcher()->getInterval(), 0.05, 1e-7);
    // The gap is counted from the last delivered sample, not the last one offered: 1.02 and 1.04
    // come too soon after 1.00, 1.05 passes, 1.07 is too soon after 1.05, and 1.10 and 1.30 pass.
    // As a double, 0.05f is slightly more than 0.05, so an exact comparison against it would drop
    // 1.05.
    const double stamps[] = {1.00, 1.02, 1.04, 1.05, 1.07, 1.10, 1.30};
    for (int i = 0; i < 7; ++i)
        dispatcher()->accelerometer(i, 0, -1, stamps[i]);
    ASSERT_EQ(received.size(), 4u);
    const double delivered[] = {1.00, 1.05, 1.10, 1.30};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(received[i].timestamp, delivered[i]);
    // The x value carries the loop index, so 3 identifies the sample stamped 1.05.
    EXPECT_EQ(received[1].x, 3.0);
    EXPECT_EQ(received[1].z, -1.0);

    // Enabling again starts afresh: the next sample is delivered at once.
    Device::setAccelerometerEnabled(false);
    // Stamp 1.31 is just 0.01 after the last delivery, so it would be held back below if enabling
    // kept the old delivery time.
    EXPECT_FALSE(dispatcher()->accelerometer(0, 0, 0, 1.31));
    Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(dispatcher()->accelerometer(0, 0, 0, 1.31));

    // A bad interval is refused and the old one stays.
    Device::setAccelerometerInterval(-1.0f);
    // NaN compares false with everything, so a plain test for negative values would let it in.
    Device::setAccelerometerInterval(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(dispatcher()->getInterval(), 0.05, 1e-7);
}

TEST_F(AccelerometerTest, SamplesAreTurnedToTheScreenOrientation)
{
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.0f);
    // Every case feeds x 0.25 and y 0.5. Landscape right gives (-y, x), that is -0.5 and 0.25;
    // landscape left gives (y, -x). The inputs are exact in binary, so the results can be compared
    // without a tolerance.
    struct Case {
        int orientation;
        double x, y;
    } cases[] = {
        {CCAccelerometerDispatcher::kPortrait, 0.25, 0.5},
        {CCAccelerometerDispatcher::kPortraitUpsideDown, -0.5, -0.25},
        {CCAccelerometerDispatcher::kLandscapeRight, -0.5, 0.25},
        {CCAccelerometerDispatcher::kLandscapeLeft, 0.5, -0.25},
        {9, 0.25, 0.5}, // unknown: reported, delivered unturned
    };
    double t = 0.0;
    for (const auto& c : cases) {
        dispatcher()->setStatusBarOrientation(c.orientation);
        received.clear();
        ASSERT_TRUE(dispatcher()->accelerometer(0.25, 0.5, 0.75, t += 0.01));
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].x, c.x) << c.orientation;
        EXPECT_EQ(received[0].y, c.y) << c.orientation;
        EXPECT_EQ(received[0].z, 0.75) << c.orientation;
    }
}

TEST(DeviceServices, ScreenDensityComesFromTheSettingOrTheDefault)
{
    const char* saved = std::getenv("E2D_SCREEN_DPI");
    // Copied at once, because the text getenv() points to may change with the next setenv(). Later
    // the pointer serves just to tell unset from empty.
    const std::string restore = saved ? saved : "";
    struct Case {
        const char* value; // null: unset
        // The whole value must be a positive number that fits: "96dpi" is refused for its tail and
        // 99999999999 for its size.
        int dpi;
    } cases[] = {
        {nullptr, Device::kDefaultDPI}, {"326", 326},
        {"", Device::kDefaultDPI},      {"abc", Device::kDefaultDPI},
        {"96dpi", Device::kDefaultDPI}, {"0", Device::kDefaultDPI},
        {"-5", Device::kDefaultDPI},    {"99999999999", Device::kDefaultDPI},
    };
    for (const auto& c : cases) {
        if (c.value)
            setenv("E2D_SCREEN_DPI", c.value, 1);
        else
            unsetenv("E2D_SCREEN_DPI");
        EXPECT_EQ(Device::computeDPI(), c.dpi) << (c.value ? c.value : "(unset)");
    }
    // Worked out once: later changes to the setting are not seen.
    const int first = Device::getDPI();
    // The new value is chosen to differ from the first result, otherwise a fresh reading could go
    // unnoticed.
    setenv("E2D_SCREEN_DPI", first == 200 ? "201" : "200", 1);
    EXPECT_EQ(Device::getDPI(), first);
    if (saved)
        setenv("E2D_SCREEN_DPI", restore.c_str(), 1);
    else
        unsetenv("E2D_SCREEN_DPI");
}

TEST(DeviceServices, VibrationAndKeepAwakeAreOnlyRecorded)
{
    // The count may already include calls from elsewhere in the process, so the difference is
    // checked. A vibration of zero length counts too.
    const int before = Device::getVibrationCount();
    Device::vibrate(0.5f);
    Device::vibrate(0.0f);
    EXPECT_EQ(Device::getVibrationCount(), before + 2);
    Device::setKeepScreenOn(true);
    EXPECT_TRUE(Device::isKeepScreenOn());
    Device::setKeepScreenOn(false);
    EXPECT_FALSE(Device::isKeepScreenOn());
}

} // namespace
