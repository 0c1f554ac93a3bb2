// The game utilities as the shell's scripts reach them (cc.GameUtils): a web
// view opened over any kind of node, the crash reporter's user id and the
// wall clock. The web view's loads are refused ones (a blocked port), so no
// page is fetched and the report comes as soon as the browser engine is up.

#include "ShellFixture.h"

#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace e2d::test {

namespace {

using GameUtilsScriptTest = ShellFixture;

double wallClockMs()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_usec) / 1000.0;
}

TEST_F(GameUtilsScriptTest, AWebViewOpensOverAnyNode)
{
    if (!launch(R"(
scene = cc.Scene:create()
cc.Director:getInstance():runWithScene(scene)
failed = {}
-- Opens the web view over the host and notes the loads it reports failed.
function show(host, url)
    cc.GameUtils:showWebWin(host, url)
    local web = host:getChildByName('webview')
    web:setOnDidFailLoading(function(sender, failedUrl) failed[#failed + 1] = failedUrl end)
    return web
end
-- Type, size, position and the host's child count.
function describe(host, web)
    local size, x, y = web:getContentSize(), web:getPosition()
    return table.concat({tolua.type(web), size.width, size.height, x, y, host:getChildrenCount()}, ' ')
end
)"))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    // Frames run until the load is reported (the engine starts on the
    // view's first load; a busy machine takes seconds).
    auto reported = [&](const std::string& url) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (eval("failed[#failed]") == url)
                return true;
            runFrames(1);
        }
        return false;
    };
    const struct {
        const char* name;
        const char* make; // the host, in script
        const char* looks;
    } hosts[] = {
        {"a plain node", "cc.Node:create()", "ccexp.WebView 120 80 60 40 1"},
        {"a layer", "cc.Layer:create()", "ccexp.WebView 120 80 60 40 1"},
    };
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.name);
        run(std::string("host = ") + host.make +
            "\nhost:setContentSize({width = 120, height = 80})\n"
            "scene:addChild(host)\n"
            "web = show(host, 'http://127.0.0.1:1/first')");
        ASSERT_EQ(eval("describe(host, web)"), host.looks);
        ASSERT_TRUE(reported("http://127.0.0.1:1/first"));
        // A second call takes the same view, sized to the host as it is now.
        run("host:setContentSize({width = 50, height = 30})\n"
            "again = show(host, 'http://127.0.0.1:1/second')");
        EXPECT_EQ(eval("again == web"), "true");
        EXPECT_EQ(eval("describe(host, again)"), "ccexp.WebView 50 30 25 15 1");
        ASSERT_TRUE(reported("http://127.0.0.1:1/second"));
        // The view and its web process go with the host.
        run("host:removeFromParent() host, web, again = nil, nil, nil failed = {}");
    }
}

TEST_F(GameUtilsScriptTest, CrashReporterUserIdAndWallClock)
{
    if (!launch(""))
        E2D_MISSING_DEPENDENCY("no headless EGL display");
    run("cc.GameUtils:vexorLogin('player-9')");
    EXPECT_EQ(reporter.getUserId(), "player-9");

    // Milliseconds of the wall clock.
    const double before = wallClockMs();
    const double time = std::atof(eval("string.format('%.3f', cc.GameUtils:getTime())").c_str());
    const double after = wallClockMs();
    EXPECT_GE(time, before - 1.0);
    EXPECT_LE(time, after + 1.0);
}

} // namespace

} // namespace e2d::test
