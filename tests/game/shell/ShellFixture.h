#pragma once
// The game shell launched for real on a generated resource root: a headless
// view, the director, the script engine and the first script, with the
// local channel service and crash reporter installed. Everything the
// application, the scripts and the channel service are told lands in one
// ordered list ("audio pause", "script background", "channel
// applicationDidEnterBackground" ...), and every log line is kept.
// Scripts add to the list with ShellProbe.note(text) and collect platform
// events with the global function "listener" (into the table "events").

#include "platform/ChannelService.h"
#include "platform/linux/LocalChannelService.h"
#include "platform/linux/LocalCrashReporter.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2d::test {

// Script helpers every test's main.lua starts with.
extern const char* const kShellScriptPrelude;

class ShellFixture : public ::testing::Test {
public:
    // Callbacks with data are written with their arguments ("channel
    // handleOpenURL <url>", maps as key=value pairs, the device token in
    // hex); the URL and activity calls answer `answer`, and an activity's
    // restoration handler is called with the text "restored".
    class RecordingChannel : public LocalChannelService {
    public:
        explicit RecordingChannel(std::vector<std::string>& order) : _order(order) {}
        void applicationEvent(ChannelAppEvent event) override
        {
            _order.push_back(std::string("channel ") + appEventName(event));
            LocalChannelService::applicationEvent(event);
        }
        bool handleOpenURL(const std::string& url) override
        {
            _order.push_back("channel handleOpenURL " + url);
            return answer;
        }
        bool openURLFromSource(const std::string& url, const std::string& source, const Value& annotation) override
        {
            _order.push_back("channel openURLFromSource " + url + " " + source + " " + annotation.asString());
            return answer;
        }
        bool openURLWithOptions(const std::string& url, const ValueMap& options) override
        {
            _order.push_back("channel openURLWithOptions " + url + pairs(options));
            return answer;
        }
        bool continueUserActivity(const ChannelUserActivity& activity, RestorationHandler handler) override
        {
            _order.push_back("channel continueUserActivity " + activity.activityType + " " + activity.webpageURL +
                             pairs(activity.userInfo));
            if (handler)
                handler(ValueVector{Value("restored")});
            return answer;
        }
        void didReceiveRemoteNotification(const ValueMap& notification) override
        {
            _order.push_back("channel didReceiveRemoteNotification" + pairs(notification));
        }
        void didRegisterForRemoteNotifications(const std::string& deviceToken) override
        {
            std::string hex;
            for (unsigned char byte : deviceToken) {
                hex += "0123456789abcdef"[byte >> 4];
                hex += "0123456789abcdef"[byte & 15];
            }
            _order.push_back("channel didRegisterForRemoteNotifications " + hex);
        }
        void didFailToRegisterForRemoteNotifications(const std::string& error) override
        {
            _order.push_back("channel didFailToRegisterForRemoteNotifications " + error);
        }

        bool answer = false;

    private:
        static std::string pairs(const ValueMap& map)
        {
            std::string text;
            for (const auto& entry : map)
                text += " " + entry.first + "=" + entry.second.asString();
            return text;
        }

        std::vector<std::string>& _order;
    };

    class RecordingAudio : public AppDelegate::AudioLifecycle {
    public:
        explicit RecordingAudio(std::vector<std::string>& order) : _order(order) {}
        void pauseAll() override { _order.push_back("audio pause"); }
        void resumeAll() override { _order.push_back("audio resume"); }
        void end() override { _order.push_back("audio end"); }

    private:
        std::vector<std::string>& _order;
    };

    void SetUp() override;
    void TearDown() override;

    // Writes res/main.lua (the prelude, then the body) and launches; false
    // when no headless view can be made (the test is skipped then).
    bool launch(const std::string& mainBody);
    // Launches with whatever the resource root holds.
    bool launchAsIs();
    // Runs frames through the frame driver.
    long runFrames(long n);

    // Runs a chunk in the launched script state; fails the test on an error.
    void run(const std::string& code);
    // The script's value of an expression, as text ("" when it fails).
    std::string eval(const std::string& expression);
    // The events the listener got, joined by "\n".
    std::string events() { return eval("table.concat(events, '\\n')"); }
    bool logged(const std::string& text) const;
    bool frameLoopRunning() const;

    TempTree tree;
    std::vector<std::string> order;
    std::optional<LogCapture> logCapture;
    RecordingChannel channel{order};
    RecordingAudio audio{order};
    LocalCrashReporter reporter;
    std::unique_ptr<AppDelegate> app;
    std::unique_ptr<AppController> controller;
    bool launched = false;
};

} // namespace e2d::test
