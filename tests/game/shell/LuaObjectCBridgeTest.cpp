// The platform bridge as the scripts see it: the platform-info record, the
// battery and orientation events, the 10-second timer and the platform
// functions.

#include "ShellFixture.h"

#include "2d/core/Director.h"
#include "base/Scheduler.h"
#include "platform/Clipboard.h"
#include "platform/DeviceInfo.h"
#include "platform/DeviceStatus.h"
#include "platform/NetworkReachability.h"
#include "shell/LuaObjectCBridge.h"

#include <rapidjson/document.h>

#include <string>

namespace e2d::test {

namespace {

using LuaObjectCBridgeTest = ShellFixture;

// Registers a script listener with the platform bridge, changes the device state from C++ and
// checks which events reach the script. Events are read back as text with bars between the parts,
// as in "onBattery|57|2", from the global events list, which a test empties to leave out earlier
// ones. The script below registers its listener while the launch runs, so whatever onInit or the
// orientation event should reflect must be in place before it. ShellProbe.call gives a first
// result and then the function's own value, hence select(2, ...).
const char* const kListen = R"(
ShellProbe.call("setPlatfromListener", { listener = listener })
)";

// Steps the director's scheduler as far as the given seconds.
void advance(float seconds)
{
    // The time is handed over as a number, so ten seconds pass without waiting.
    Director::getInstance()->getScheduler()->update(seconds);
}

TEST_F(LuaObjectCBridgeTest, OnInitCarriesTheNineKeyPlatformRecord)
{
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    const std::string first = eval("events[1]");
    ASSERT_EQ(first.rfind("onInit|", 0), 0u) << first;
    rapidjson::Document record;
    // Skips the seven characters of "onInit|"; the JSON starts after them.
    record.Parse(first.c_str() + 7);
    ASSERT_FALSE(record.HasParseError());
    ASSERT_TRUE(record.IsObject());
    // The eight text keys below and the numeric versionCode make the nine.
    EXPECT_EQ(record.MemberCount(), 9u);
    for (const char* key :
         {"pid", "parentPid", "deviceProduct", "deviceOsVer", "deviceId", "deviceType", "versionName", "isDebug"}) {
        // HasMember is asked first because rapidjson's operator[] asserts on a missing key.
        ASSERT_TRUE(record.HasMember(key) && record[key].IsString()) << key;
    }
    EXPECT_STREQ(record["pid"].GetString(), "mrb2plume");
    EXPECT_STREQ(record["parentPid"].GetString(), "mrb");
    EXPECT_STREQ(record["isDebug"].GetString(), "0");
    ASSERT_TRUE(record.HasMember("versionCode"));
    EXPECT_TRUE(record["versionCode"].IsInt()) << "a number, while versionName is text";
    EXPECT_TRUE(DeviceInfo::isUuidText(record["deviceId"].GetString()));
    EXPECT_EQ(record["deviceId"].GetString(), DeviceInfo::getVendorIdentifier()) << "kept in the preferences";
    EXPECT_EQ(std::string(record["deviceType"].GetString()).find(','), std::string::npos);
    // Pretty-printed: one key per line.
    EXPECT_NE(first.find("\n    \"pid\""), std::string::npos);
    // The orientation follows at once (the status bar is landscape right).
    EXPECT_EQ(eval("events[2]"), "onStatusBarOrientation|0");
    EXPECT_EQ(eval("#events"), "2");
}

TEST_F(LuaObjectCBridgeTest, PortraitSendsOnlyOnInitAndChangesAreSent)
{
    // Set before the launch, because registering sends the orientation at once unless it is
    // portrait.
    DeviceStatus::getInstance()->setStatusBarOrientation(DeviceStatus::InterfaceOrientation::PORTRAIT);
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(eval("#events"), "1");
    DeviceStatus::getInstance()->setStatusBarOrientation(DeviceStatus::InterfaceOrientation::LANDSCAPE_LEFT);
    EXPECT_EQ(eval("events[2]"), "onStatusBarOrientation|1");
}

TEST_F(LuaObjectCBridgeTest, BatteryEventsComeFromNotificationsAndTheTimer)
{
    // 57 and Charging come out as the event's 57 and 2.
    tree.write("power_supply/BAT0/type", "Battery\n");
    tree.write("power_supply/BAT0/capacity", "57\n");
    tree.write("power_supply/BAT0/status", "Charging\n");
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // Drops what registration sent, so the list holds battery events only.
    run(R"(events = {})");
    advance(0.0f); // a timer's first tick only starts its clock
    advance(9.0f);
    EXPECT_EQ(events(), "");
    // 9.0 + 1.5 = 10.5 seconds passes the ten-second period, which 9.0 did not.
    advance(1.5f);
    EXPECT_EQ(events(), "onBattery|57|2");
    DeviceStatus::getInstance()->notifyBatteryChanged();
    // One event from the timer and one from the notification.
    EXPECT_EQ(eval("#events"), "2");
    EXPECT_EQ(eval("ShellProbe.call('getBatteryQuantity', nil)"), "true");
    EXPECT_EQ(eval("select(2, ShellProbe.call('getBatteryQuantity', nil))"), "57");

    // A second listener replaces the first, hears onInit again, and each
    // later event arrives once.
    run(R"(second = {} ShellProbe.call("setPlatfromListener", { listener = function(e) second[#second + 1] = e end }))");
    EXPECT_EQ(eval("second[1]:sub(1, 7)"), "onInit|");
    run(R"(second = {} events = {})");
    DeviceStatus::getInstance()->notifyBatteryChanged();
    EXPECT_EQ(eval("#second"), "1");
    EXPECT_EQ(eval("#events"), "0");

    // Without a listener the timer keeps running and sends nothing.
    run(R"(ShellProbe.call("unregisterScriptHandler", nil) second = {})");
    // Another full period passes, so a listener still attached would have put an entry into
    // second.
    advance(10.5f);
    EXPECT_EQ(eval("#second"), "0");
    EXPECT_TRUE(logged("battery level:57, state:2"));
}

TEST_F(LuaObjectCBridgeTest, UnknownBatteryReadsMinusOneHundred)
{
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // No battery files are written in this test, so the level is -100, and the event below carries
    // state 0.
    EXPECT_EQ(eval("select(2, ShellProbe.call('getBatteryQuantity', nil))"), "-100");
    run("events = {}");
    DeviceStatus::getInstance()->notifyBatteryChanged();
    EXPECT_EQ(events(), "onBattery|-100|0");
}

TEST_F(LuaObjectCBridgeTest, PlatformFunctions)
{
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    run(R"(ShellProbe.call("callPlatformFunc", { func = "copyClipboard", content = "邀请码 42" }))");
    EXPECT_EQ(Clipboard::getText(), "邀请码 42");
    run(R"(ShellProbe.call("callPlatformFunc", { func = "commitUserInfo", subType = 2, roleName = "a" }))");
    // Of the sub-types tried, 2 reports no role, 3 reports it as new and 4 as not new.
    EXPECT_TRUE(channel.getCalls().back() != "reportRole");
    run(R"(ShellProbe.call("callPlatformFunc", { func = "commitUserInfo", subType = 3, roleName = "b" }))");
    EXPECT_EQ(channel.getCalls().back(), "reportRole");
    EXPECT_TRUE(channel.wasLastRoleNew());
    EXPECT_EQ(channel.getLastRole().roleName.asString(), "b");
    run(R"(ShellProbe.call("callPlatformFunc", { func = "commitUserInfo", subType = 4, roleName = "c" }))");
    EXPECT_FALSE(channel.wasLastRoleNew());
    run(R"(ShellProbe.call("callPlatformFunc", { func = "commitGiftCode", code = "SECRET-CODE" }))");
    // SECRET-CODE has 11 characters; the log gives the length and not the code itself.
    EXPECT_TRUE(logged("gift code: (11 characters)"));
    EXPECT_FALSE(logged("SECRET-CODE"));
    // An unknown function name and a table without func must both leave the channel alone, which
    // an unchanged count shows.
    const std::size_t calls = channel.getCalls().size();
    run(R"(ShellProbe.call("callPlatformFunc", { func = "dance" }) ShellProbe.call("callPlatformFunc", {}))");
    EXPECT_EQ(channel.getCalls().size(), calls);
    EXPECT_EQ(eval("select(2, ShellProbe.call('deviceVersion', nil))"), LuaObjectCBridge::deviceVersion());
}

TEST_F(LuaObjectCBridgeTest, NetworkTypeFromTheRoutes)
{
    // A destination of all zeros is the default route, here through wwan0.
    tree.write("proc/net/route", "Iface\tDestination\tGateway\tFlags\nwwan0\t00000000\t01020304\t0003\n");
    // Empty, so that only the IPv4 route can decide.
    tree.write("proc/net/ipv6_route", "");
    tree.write("sys/class/net/wwan0/operstate", "up\n");
    tree.write("sys/class/net/wwan0/type", "519\n");
    NetworkReachability::setSystemRoots(tree.path("proc"), tree.path("sys"));
    if (!launch(kListen))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    EXPECT_EQ(eval("select(2, ShellProbe.call('getNetworkType', nil))"), "3");
    EXPECT_TRUE(logged("Current Reachability Status : 3/4G"));
    // The next call sees the new roots without a relaunch, and with no files there it answers 0.
    NetworkReachability::setSystemRoots(tree.path("nothing"), tree.path("nothing"));
    EXPECT_EQ(eval("select(2, ShellProbe.call('getNetworkType', nil))"), "0");
    EXPECT_TRUE(logged("Current Reachability Status : notReachable"));
}

} // namespace

} // namespace e2d::test
