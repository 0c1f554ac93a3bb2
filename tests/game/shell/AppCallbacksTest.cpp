// The application's callbacks with data: URLs to open in their three forms,
// user activities, remote notifications and their registration, each
// passed on to the channel service; and the URLs from outside that are
// refused before they reach it.

#include "ShellFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace e2d::test {

namespace {

using AppCallbacksTest = ShellFixture;

// Runs a table of calls, one per callback form, and compares the line the channel recorded with
// the expected one. The lambdas hold references to the controller, the URL and the handler, which
// therefore have to be declared before the table and outlive it.
TEST_F(AppCallbacksTest, EachCallbackReachesTheChannelWithItsArguments)
{
    AppController controller;
    std::vector<std::string> restored;
    // Collects the text of the objects handed back, which shows that the handler itself travelled
    // through to the channel and was called there.
    const ChannelService::RestorationHandler handler = [&](const ValueVector& objects) {
        for (const Value& object : objects)
            restored.push_back(object.asString());
    };
    const std::string url = "e2dgame://join?room=7&code=x1";
    const struct {
        const char* name;
        std::function<bool()> call; // answers true for the calls without an answer
        std::string reached;
        std::vector<std::string> restored; // what the activity's handler got
    } cases[] = {
        {"URL alone", [&] { return controller.handleOpenURL(url); }, "channel handleOpenURL " + url, {}},
        {"URL from another application",
         [&] { return controller.openURL(url, "org.example.mail", Value("a note")); },
         "channel openURLFromSource " + url + " org.example.mail a note",
         {}},
        {"URL with options",
         [&] {
             return controller.openURL(url, ValueMap{{"source", Value("desktop")}});
         },
         "channel openURLWithOptions " + url + " source=desktop",
         {}},
        {"user activity",
         [&] {
             ChannelUserActivity activity{"browsing-web", "https://example.org/x", ValueMap{{"k", Value("v")}}};
             return controller.continueUserActivity(activity, handler);
         },
         "channel continueUserActivity browsing-web https://example.org/x k=v",
         {"restored"}},
        {"remote notification",
         [&] {
             controller.didReceiveRemoteNotification(ValueMap{{"alert", Value("hello")}});
             return true;
         },
         "channel didReceiveRemoteNotification alert=hello",
         {}},
        {"registered",
         [&] {
             // The length is given because the middle byte is zero and would end a C string. The
             // channel records the token as hex, so a token cut short would show as "01".
             controller.didRegisterForRemoteNotificationsWithDeviceToken(std::string("\x01\x00\xfe", 3));
             return true;
         },
         "channel didRegisterForRemoteNotifications 0100fe",
         {}},
        {"registering failed",
         [&] {
             controller.didFailToRegisterForRemoteNotificationsWithError("no network");
             return true;
         },
         "channel didFailToRegisterForRemoteNotifications no network",
         {}},
    };
    // The application takes the request whether or not the service handled it.
    for (const bool serviceAnswer : {false, true}) {
        // Both answers are tried with the same expectations, so a result copied from the service
        // would fail in the first round.
        channel.answer = serviceAnswer;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (serviceAnswer ? ", handled" : ", not handled"));
            order.clear();
            restored.clear();
            EXPECT_TRUE(c.call());
            // Comparing the whole list also fails on a second call to the channel, not just on a
            // wrong one.
            EXPECT_EQ(order, std::vector<std::string>{c.reached});
            EXPECT_EQ(restored, c.restored);
        }
    }
}

TEST_F(AppCallbacksTest, URLsFromOutsideAreBoundedAndRefusedWithALogLine)
{
    AppController controller;
    // The scheme and its colon take 8 bytes, so the filler brings the URL to exactly the limit:
    // 8184 and 8 make 8192. The same text with one more letter is the first length refused.
    const std::string longest = "e2dgame:" + std::string(AppController::kMaxURLLength - 8, 'a');
    const struct {
        const char* name;
        std::string url;
        // For a refused URL, the part of the log line that names the reason.
        const char* why; // null: passed on
    } cases[] = {
        {"plain", "https://example.org/a?b=c#d", nullptr},
        {"a scheme of letters, digits and signs", "x-e2d+1.game:rest", nullptr},
        {"the longest", longest, nullptr},
        {"empty", "", "it is empty"},
        {"one byte too long", longest + "a", "longer than 8192 bytes"},
        {"a space", "e2dgame://a b", "not printable ASCII"},
        {"a line break", "e2dgame://a\nb", "not printable ASCII"},
        {"a zero byte", std::string("e2dgame://a\0b", 13), "not printable ASCII"},
        {"non-ASCII", "e2dgame://caf\xc3\xa9", "not printable ASCII"},
        {"no scheme", "/etc/passwd", "does not start with a scheme"},
        {"a scheme starting with a digit", "1game:x", "does not start with a scheme"},
        {"nothing after the scheme", "e2dgame:", "does not start with a scheme"},
        {"an empty scheme", ":x", "does not start with a scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each of the three forms checks alike.
        const std::function<bool()> forms[] = {
            [&] { return controller.handleOpenURL(c.url); },
            [&] { return controller.openURL(c.url, "", Value()); },
            [&] { return controller.openURL(c.url, ValueMap{}); },
        };
        for (const auto& form : forms) {
            order.clear();
            logCapture->clear();
            // A refused URL is answered with true as well, so the refusal shows just in the empty
            // call list and the log.
            EXPECT_TRUE(form());
            if (!c.why) {
                ASSERT_EQ(order.size(), 1u);
                // "channel " takes 8 characters, so the search from index 8 finds the space after
                // the callback's name. For "channel handleOpenURL " that space is at 21 and the
                // URL starts at 22. Taking as many characters as the URL has leaves out any source
                // or options behind it.
                EXPECT_EQ(order[0].substr(order[0].find(' ', 8) + 1, c.url.size()), c.url);
                EXPECT_FALSE(logged("refusing"));
                continue;
            }
            EXPECT_TRUE(order.empty());
            ASSERT_EQ(logCapture->size(), 1u);
            EXPECT_NE(logCapture->line(0).find("refusing the URL '"), std::string::npos) << logCapture->line(0);
            EXPECT_NE(logCapture->line(0).find(c.why), std::string::npos) << logCapture->line(0);
            // The line shows no raw control byte and at most 64 of the bytes.
            EXPECT_EQ(logCapture->line(0).find('\n'), std::string::npos);
            // The URL that is one byte too long would exceed this bound many times over if it were
            // logged whole.
            EXPECT_LT(logCapture->line(0).size(), 300u);
        }
    }
}

} // namespace

} // namespace e2d::test
