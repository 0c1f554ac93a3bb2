// The in-process channel service: settings from text, and notifications
// with the preset results, delivered through the main-thread hand-back.

#include "platform/linux/LocalChannelService.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace e2d {

namespace {

// Gives the service a poster that only queues and an observer that only records, so a test decides
// when answers arrive. Each notification is kept as "number:result", for example "1:0" for
// notification 1 with result 0.
class LocalChannelServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.setPoster([this](std::function<void()> f) { queued.push_back(std::move(f)); });
        service.setObserver([this](ChannelNotification n, const ValueMap& info) {
            heard.push_back(std::to_string(static_cast<int>(n)) + ":" +
                            std::to_string(ChannelService::resultCode(info)));
            // Only the info of the latest notification is kept, so read it before delivering more.
            lastInfo = info;
        });
    }
    // Runs what was handed to the main thread, as the scheduler would.
    void deliver()
    {
        // The queue is emptied before anything runs: a task that posts another one then adds to
        // the fresh queue, not to the vector being looped over. The new task waits for the next
        // deliver().
        auto pending = std::move(queued);
        queued.clear();
        for (auto& f : pending)
            f();
    }

    LocalChannelService service;
    std::vector<std::function<void()>> queued;
    std::vector<std::string> heard;
    ValueMap lastInfo;
};

TEST_F(LocalChannelServiceTest, SettingsTextSetsEveryKey)
{
    std::string error;
    // The text mixes the accepted forms: a comment line, spaces around the equals sign or none,
    // and a comment after a value, which must be cut off together with the spaces before it,
    // leaving "tok".
    ASSERT_TRUE(service.loadSettingsText("# preset results\n"
                                         "channel_type = 39\n"
                                         "user_id = player-7\n"
                                         "user_token=tok  # trailing comment\n"
                                         "init_result = -1\nlogin_result = 5\nlogout_result = 6\n"
                                         "pay_result = -400\npay_answer = 12\norientations = 26\n",
                                         &error))
        << error;
    const auto& s = service.getSettings();
    EXPECT_EQ(s.channelType, 39);
    EXPECT_EQ(s.userId, "player-7");
    EXPECT_EQ(s.userToken, "tok");
    EXPECT_EQ(s.initResult, -1);
    EXPECT_EQ(s.loginResult, 5);
    EXPECT_EQ(s.logoutResult, 6);
    EXPECT_EQ(s.payResult, -400);
    EXPECT_EQ(s.payAnswer, 12);
    EXPECT_EQ(s.orientations, 26);
}

TEST_F(LocalChannelServiceTest, BadSettingsAreRefusedWhole)
{
    // Each row breaks one rule: no equals sign, an unknown key, a word for a number, a number too
    // large for a 32-bit int, a tab in a text, and 300 characters where 256 bytes are the limit.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"channel_type = 3\nnonsense\n", "line 2: expected key = value"},
        {"colour = blue\n", "line 1: unknown key 'colour'"},
        {"channel_type = three\n", "line 1: 'channel_type' needs a whole number"},
        {"pay_result = 99999999999\n", "line 1: 'pay_result' needs a whole number"},
        {"user_id = a\tb\n", "line 1: 'user_id' must be printable text of at most 256 bytes"},
        {"user_token = " + std::string(300, 'x') + "\n", "must be printable text"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(service.loadSettingsText(c.text, &error)) << c.text;
        // A substring is enough, so a row may give just the telling part of the message.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(service.getSettings().channelType, 0);
    }
}

TEST_F(LocalChannelServiceTest, OnlyARegularSettingsFileIsRead)
{
    test::TempTree tree;
    tree.write("plain.conf", "channel_type = 7\n");
    // One long comment line of 65539 bytes, harmless as settings, so only its size can be the
    // reason for refusing it.
    tree.write("big.conf", "# " + std::string(64 * 1024, 'x') + "\n");
    tree.makeDir("folder.conf");
    // Nobody ever opens the other end: opening it for reading would wait for good.
    ASSERT_EQ(::mkfifo(tree.path("fifo.conf").c_str(), 0600), 0);
    // A missing file is no error and leaves the defaults, while something that exists but is not a
    // readable settings file is refused.
    const struct {
        const char* name;
        bool accepted;
        int channelType;
    } cases[] = {
        {"fifo.conf", false, 0},   {"folder.conf", false, 0}, {"big.conf", false, 0},
        {"missing.conf", true, 0}, {"plain.conf", true, 7},
    };
    for (const auto& c : cases) {
        // A new service for each file keeps the settings of one row from showing up in the next.
        LocalChannelService fresh;
        EXPECT_EQ(fresh.loadSettingsFile(tree.path(c.name)), c.accepted) << c.name;
        EXPECT_EQ(fresh.getSettings().channelType, c.channelType) << c.name;
    }
}

TEST_F(LocalChannelServiceTest, AnswersArriveLaterWithThePresetResults)
{
    LocalChannelService::Settings settings;
    settings.loginResult = 0;
    settings.logoutResult = 3;
    settings.userToken = "t-1";
    service.setSettings(settings);
    service.initialize();
    service.showLogin();
    EXPECT_TRUE(heard.empty()) << "nothing is delivered inside the call";
    // The login state changes inside the call, before the observer has heard of it; only the
    // notification waits in the queue.
    EXPECT_TRUE(service.isLoggedIn());
    EXPECT_EQ(service.userId(), "local-user");
    deliver();
    // Initialisation is notification 0 and login is 1, heard in the order of the calls, both with
    // result 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"0:0", "1:0"}));
    EXPECT_EQ(lastInfo["user_token"].asString(), "t-1");
    service.logout();
    deliver();
    // Logout is notification 2 and carries the preset failure 3.
    EXPECT_EQ(heard.back(), "2:3");
    EXPECT_TRUE(service.isLoggedIn()) << "a failed logout keeps the login";
}

TEST_F(LocalChannelServiceTest, PayAnswersAndSendsTheResult)
{
    ChannelOrderRecord order;
    order.orderId = Value("ORD-9");
    order.amount = 6.5;
    // pay() returns the preset answer at once; the result of the payment comes separately as
    // notification 3, after deliver().
    EXPECT_EQ(service.pay(order, ChannelRoleRecord()), 0);
    deliver();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "3:0");
    // The game's own order id comes back under cpOrderId, while orderId holds the one the service
    // made up.
    EXPECT_EQ(lastInfo["cpOrderId"].asString(), "ORD-9");
    EXPECT_EQ(lastInfo["orderId"].asString(), "local-order-1");
    EXPECT_DOUBLE_EQ(service.getLastOrder().amount, 6.5);

    // This is a copy, so the change takes effect only through setSettings().
    auto settings = service.getSettings();
    settings.payAnswer = 7;
    service.setSettings(settings);
    EXPECT_EQ(service.pay(order, ChannelRoleRecord()), 7);
    deliver();
    EXPECT_EQ(heard.size(), 1u) << "a refused order has no result";
}

// The poster's tasks can run after the service is destroyed, so they must notice that it is gone
// before they touch it or its observer.
TEST_F(LocalChannelServiceTest, QueuedAnswersOutliveNoService)
{
    // Declared outside the block, so that the tasks and the counter outlive the service.
    std::vector<std::function<void()>> leftover;
    int called = 0;
    {
        LocalChannelService gone;
        gone.setObserver([&](ChannelNotification, const ValueMap&) { ++called; });
        gone.setPoster([&](std::function<void()> f) { leftover.push_back(std::move(f)); });
        gone.showLogin();
        gone.logout();
    }
    // Both answers were handed to the main thread, and arrive after the
    // service went: they tell its observer nothing.
    ASSERT_EQ(leftover.size(), 2u);
    // Running the tasks is the real check: one that used the destroyed service could crash or
    // raise the counter.
    for (auto& f : leftover)
        f();
    EXPECT_EQ(called, 0);
}

TEST_F(LocalChannelServiceTest, RecordsWhatTheGameAsked)
{
    service.configure("key", "code");
    EXPECT_TRUE(service.isConfigured());
    service.applicationEvent(ChannelAppEvent::DID_ENTER_BACKGROUND);
    ChannelRoleRecord role;
    role.roleName = Value("hero");
    service.reportRole(role, true);
    // Calls are listed in the order they were made, and an application event is listed under the
    // name of its callback.
    EXPECT_EQ(service.getCalls(),
              (std::vector<std::string>{"configure", "applicationDidEnterBackground", "reportRole"}));
    EXPECT_TRUE(service.wasLastRoleNew());
    EXPECT_EQ(service.getLastRole().roleName.asString(), "hero");
    // The test sets only the role's name; this field reads back as the text "0", not as an empty
    // one.
    EXPECT_EQ(service.getLastRole().fightPower, "0");
}

} // namespace

} // namespace e2d
