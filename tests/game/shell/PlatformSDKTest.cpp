// The channel service's answers as the scripts receive them: login and
// logout events with preset results, role reports and payment orders.

#include "ShellFixture.h"

#include "shell/PlatformSDK.h"

#include <rapidjson/document.h>

#include <string>

namespace e2d::test {

namespace {

using PlatformSDKTest = ShellFixture;

// Plays the script side of the channel service against a LocalChannelService whose answers each
// test presets. The chunk below registers the listener, keeps received events in the global
// `events` as "name|payload" strings, and wraps callPlatformFunc as `platform(func, fields)`. A
// test puts its settings in place, launches with this chunk, calls `platform` and runs frames
// before reading results, because answers arrive on a later frame. It then compares three views of
// one call: the script's events, what the service recorded, and the log.
const char* const kLogin = R"(
ShellProbe.call("setPlatfromListener", { listener = listener })
events = {}
function platform(func, fields)
    fields = fields or {}
    fields.func = func
    ShellProbe.call("callPlatformFunc", fields)
end
)";

TEST_F(PlatformSDKTest, LoginSendsTheSevenKeyRecordOnALaterFrame)
{
    LocalChannelService::Settings settings;
    settings.channelType = 7;
    settings.userId = "玩家-7";
    settings.userToken = "tok-123";
    channel.setSettings(settings);
    if (!launch(kLogin))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    run(R"(platform("login"))");
    EXPECT_EQ(eval("#events"), "0") << "the answer comes on the main thread later";
    runFrames(2);
    ASSERT_EQ(eval("#events"), "1");
    const std::string event = eval("events[1]");
    // rfind with position 0 tests for a prefix. "onLogin|" is 8 characters long, so the JSON
    // payload starts at offset 8.
    ASSERT_EQ(event.rfind("onLogin|", 0), 0u) << event;
    rapidjson::Document record;
    record.Parse(event.c_str() + 8);
    ASSERT_FALSE(record.HasParseError());
    // The count catches an extra key, which the checks by name below would let through. Numbers
    // travel as strings too: channelType 7 arrives as "7".
    EXPECT_EQ(record.MemberCount(), 7u);
    EXPECT_STREQ(record["account"].GetString(), "玩家-7") << "non-ASCII text arrives whole";
    EXPECT_STREQ(record["token"].GetString(), "tok-123");
    EXPECT_STREQ(record["timeStamp"].GetString(), "");
    EXPECT_STREQ(record["channel"].GetString(), "7");
    EXPECT_STREQ(record["showQuitUI"].GetString(), "1");
    EXPECT_STREQ(record["age"].GetString(), "0");
    EXPECT_STREQ(record["isRealName"].GetString(), "1");
    EXPECT_TRUE(PlatformSDK::getInstance()->hasLogin());
    EXPECT_FALSE(logged("tok-123")) << "the token stays out of the log";

    run(R"(platform("logout"))");
    runFrames(2);
    // The login event is still in the table, so logout is entry 2; nothing follows its bar.
    EXPECT_EQ(eval("events[2]"), "onLogout|");
    EXPECT_FALSE(PlatformSDK::getInstance()->hasLogin());
    EXPECT_TRUE(logged("注销成功"));
}

TEST_F(PlatformSDKTest, FailedResultsReachOnlyTheLog)
{
    LocalChannelService::Settings settings;
    settings.loginResult = -1;
    channel.setSettings(settings);
    if (!launch(kLogin))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // Logged out: logout is not even asked for.
    run(R"(platform("logout"))");
    // The last recorded call is still the launch's own, which shows that the logout never reached
    // the service.
    EXPECT_EQ(channel.getCalls().back(), "initialize");
    run(R"(platform("login"))");
    runFrames(2);
    EXPECT_EQ(eval("#events"), "0");
    EXPECT_FALSE(PlatformSDK::getInstance()->hasLogin());
    EXPECT_TRUE(logged("登录成功通知"));

    settings.loginResult = 0;
    settings.logoutResult = 9;
    channel.setSettings(settings);
    run(R"(platform("login"))");
    runFrames(2);
    // Emptying `events` drops the login event just received, so the count of 0 below speaks for
    // the refused logout alone.
    run(R"(events = {} platform("logout"))");
    runFrames(2);
    EXPECT_EQ(eval("#events"), "0");
    EXPECT_TRUE(logged("注销失败"));
    EXPECT_TRUE(PlatformSDK::getInstance()->hasLogin());
}

TEST_F(PlatformSDKTest, PayHandsTheOrderAndRoleToTheService)
{
    if (!launch(kLogin))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    run(R"(platform("pay", { id = "gem.60", productName = "60 gems", orderId = "CP-1", count = 2, price = 6.5,
                           curl = "https://pay.example/cb", extra = "x", zoneName = "S1", roleName = "hero",
                           zoneId = 11, roleId = "r-9", roleLevel = 30, vipLevel = 2, balance = 5,
                           guildName = "g", roleCreateTimeStr = "1700000000" }))");
    // Read without running a frame: the order and role are recorded during the call, and only the
    // payment result has to wait.
    const ChannelOrderRecord& order = channel.getLastOrder();
    EXPECT_EQ(order.goodsId.asString(), "gem.60");
    EXPECT_EQ(order.productName.asString(), "60 gems");
    EXPECT_EQ(order.orderId.asString(), "CP-1");
    EXPECT_EQ(order.count, 2);
    EXPECT_DOUBLE_EQ(order.amount, 6.5) << "the price keeps its fraction";
    EXPECT_EQ(order.callbackUrl.asString(), "https://pay.example/cb");
    const ChannelRoleRecord& role = channel.getLastRole();
    // The service has its own field names: zoneName arrives as serverName, zoneId as serverId and
    // roleCreateTimeStr as createTime.
    EXPECT_EQ(role.serverName.asString(), "S1");
    EXPECT_EQ(role.roleName.asString(), "hero");
    EXPECT_EQ(role.serverId.asInt(), 11);
    EXPECT_EQ(role.roleLevel.asInt(), 30);
    EXPECT_EQ(role.createTime.asString(), "1700000000");
    EXPECT_EQ(role.fightPower, "0");
    runFrames(2);
    EXPECT_TRUE(logged("充值成功数据：local-order-1,CP-1"));
    EXPECT_EQ(eval("#events"), "0") << "payment results are not sent to the scripts";

    // Channel 9999 sells by a fixed goods id; a refused order is logged.
    LocalChannelService::Settings settings = channel.getSettings();
    settings.channelType = PlatformSDK::kFixedGoodsChannel;
    settings.payAnswer = 17;
    settings.payResult = -400;
    channel.setSettings(settings);
    run(R"(platform("pay", { id = "gem.60", orderId = "CP-2" }))");
    EXPECT_EQ(channel.getLastOrder().goodsId.asString(), "productlist.name");
    EXPECT_EQ(channel.getLastOrder().count, 0) << "a missing count reads as 0";
    // A non-zero payAnswer refuses the order at once, so this needs no frame; payResult counts
    // only for an accepted order.
    EXPECT_TRUE(logged("17"));
    settings.payAnswer = 0;
    channel.setSettings(settings);
    run(R"(platform("pay", { id = "gem.60", orderId = "CP-3" }))");
    runFrames(2);
    // CP-3 is the third order but carries local-order-2, since the refused CP-2 used up no number.
    EXPECT_TRUE(logged("充值失败数据local-order-2,CP-3"));
}

} // namespace

} // namespace e2d::test
