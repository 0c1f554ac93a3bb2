#include "platform/linux/GCControllerConnectionEventHandler.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2d {
namespace {

TEST(GCControllerConnectionEventHandlerTest, StartsAndStopsWithoutCallingAnything)
{
    auto calls = std::make_shared<int>(0);
    GCControllerConnectionEventHandler* observer = GCControllerConnectionEventHandler::getInstance();
    EXPECT_EQ(GCControllerConnectionEventHandler::getInstance(), observer);
    EXPECT_FALSE(observer->isObserving());

    observer->observerConnection([calls](Controller*) { ++*calls; }, [calls](Controller*) { ++*calls; });
    EXPECT_TRUE(observer->isObserving());
    // Both handlers are kept, and no controller ever shows up to call them.
    EXPECT_EQ(calls.use_count(), 3);
    EXPECT_EQ(*calls, 0);

    // Stopping releases them, still without a call.
    GCControllerConnectionEventHandler::destroyInstance();
    EXPECT_EQ(calls.use_count(), 1);
    EXPECT_EQ(*calls, 0);

    // A later start is a fresh observer.
    EXPECT_FALSE(GCControllerConnectionEventHandler::getInstance()->isObserving());
    GCControllerConnectionEventHandler::destroyInstance();
    GCControllerConnectionEventHandler::destroyInstance(); // twice is harmless
}

} // namespace
} // namespace e2d
