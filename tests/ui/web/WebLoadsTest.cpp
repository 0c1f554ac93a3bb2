// The loads the game asks for, through the view's host: each ends in one
// report (a finish or a failure) whatever the page being left does, a
// request that skips cached data gives up after its time-out, a stop ends a
// load under way, and a transparent background shows what lies under the
// view.

#include "ui/web/WebViewFixture.h"

#include "2d/layers/LayerColor.h"
#include "support/TestHttpServer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

// A page the game leaves while it navigates every 20 ms in a way the view
// does not follow (64 such navigations a second are within its budget).
struct Restless {
    const char* name;
    const char* navigation;
};

// A page of the game's, loaded while the page shown navigates without
// pause, loads: one finish, no failure, and the view shows it. From files,
// and from a server that answers after 300 ms (the page navigates a dozen
// times while the load is under way); twice over for each, since the
// page's timer and the load race.
TEST_F(WebViewTest, APagesOwnNavigationsDoNotSwallowTheGamesLoad)
{
    const Restless pages[] = {
        {"bridge calls", "location.href = 'game://tick?' + n;"},
        {"bridge calls from frames of their own",
         "var f = document.createElement('iframe'); f.src = 'game://tick?' + n; document.body.appendChild(f);"
         "setTimeout(function () { f.remove(); }, 100);"},
        {"fragment changes", "location.hash = 'h' + n;"},
    };
    std::string restlessPage;
    e2dtest::TestHttpServer server;
    server.route("/restless", [&](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = restlessPage;
        response.headers.emplace_back("Content-Type", "text/html");
        return response;
    });
    server.route("/plain", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = page("#0000ff", "plain");
        response.headers.emplace_back("Content-Type", "text/html");
        response.delayBeforeHeadersMs = 300;
        return response;
    });
    tree.write("plain.html", page("#0000ff", "plain"));
    struct Site {
        const char* name;
        std::string restless;
        std::string plain;
    };
    const Site sites[] = {{"files", fileURL("restless.html"), fileURL("plain.html")},
                          {"a slow server", server.url("/restless"), server.url("/plain")}};
    for (const Restless& restless : pages) {
        SCOPED_TRACE(restless.name);
        restlessPage = std::string("<title>restless</title><body style='margin:0;background:#ff0000'>"
                                   "<script>var n = 0; setInterval(function () { n++; ") +
                       restless.navigation + " }, 20);</script></body>";
        tree.write("restless.html", restlessPage);
        WebView* web = makeWebView();
        web->setJavascriptInterfaceScheme("game");
        int bridgeCalls = 0;
        web->setOnJSCallback([&](WebView*, const std::string&) { ++bridgeCalls; });
        for (const Site& site : sites) {
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(std::string(site.name) + " " + std::to_string(round));
                log.clear();
                web->loadURL(site.restless);
                ASSERT_TRUE(waitForLog("finish " + site.restless));
                ASSERT_TRUE(waitForColour(100, 40, kRed));
                // The page is under way: a few of its navigations have been made.
                const int callsBefore = bridgeCalls;
                ASSERT_TRUE(waitFor([&] {
                    return bridgeCalls > callsBefore + 3 ||
                           nativeOf(web)->getCurrentURL().find("#h") != std::string::npos;
                }));
                log.clear();
                web->loadURL(site.plain);
                ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
                EXPECT_EQ(log.front(), "finish " + site.plain);
                EXPECT_TRUE(waitForColour(100, 40, kBlue));
                runFrames(20);
                EXPECT_EQ(log, std::vector<std::string>{"finish " + site.plain});
                EXPECT_EQ(evaluate(web, "document.title"), "plain");
            }
        }
        web->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// A request that skips cached data says so to the server and to every cache
// on its way, and fails when no page comes within its time-out (shortened
// here from a minute): a server that takes the request and never answers.
// An ordinary request asks for nothing of the kind, and waits. What the
// server was sent is read from requests it answers too, since on a busy
// machine the engine may take longer than the short time-out to send one.
TEST_F(WebViewTest, ARequestSkippingCachedDataSaysSoAndGivesUpAtItsTimeOut)
{
    constexpr double kTimeout = 5.0;
    e2dtest::TestHttpServer server;
    server.route("/silent", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        // Until the server stops.
        response.delayBeforeHeadersMs = 3600 * 1000;
        return response;
    });
    server.route("/served", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = page("#00ff00", "served");
        response.headers.emplace_back("Content-Type", "text/html");
        return response;
    });
    auto sentFor = [&](const std::string& target) {
        std::vector<e2dtest::TestHttpServer::Request> sent;
        for (const e2dtest::TestHttpServer::Request& request : server.requests())
            if (request.target == target)
                sent.push_back(request);
        return sent;
    };
    WebView* web = makeWebView();
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "clean" : "plain");
        const std::string target = clean ? "/served?clean" : "/served?plain";
        // Time enough for a busy machine to load a page.
        WebViewLinux::setCleanRequestTimeout(120.0);
        log.clear();
        web->loadURL(server.url(target), clean);
        ASSERT_TRUE(waitForLog("finish " + server.url(target)));
        const std::vector<e2dtest::TestHttpServer::Request> sent = sentFor(target);
        ASSERT_EQ(sent.size(), 1u);
        if (clean) {
            EXPECT_EQ(sent.front().header("Cache-Control"), "no-cache");
            EXPECT_EQ(sent.front().header("Pragma"), "no-cache");
        } else {
            EXPECT_FALSE(sent.front().hasHeader("Pragma"));
            EXPECT_NE(sent.front().header("Cache-Control"), "no-cache");
        }
    }

    const std::string clean = server.url("/silent?clean");
    WebViewLinux::setCleanRequestTimeout(kTimeout);
    log.clear();
    const std::size_t from = engineLogSize();
    const auto asked = std::chrono::steady_clock::now();
    web->loadURL(clean, true);
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }, 60.0));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::duration<double>(kTimeout));
    EXPECT_EQ(log, std::vector<std::string>{"fail " + clean});
    const std::vector<std::string> lines = linesWith(clean, from);
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find("no answer within 5.0 s"), std::string::npos) << lines.front();
    for (const e2dtest::TestHttpServer::Request& request : sentFor("/silent?clean"))
        EXPECT_EQ(request.header("Cache-Control"), "no-cache");
    EXPECT_EQ(evaluate(web, "document.title"), "served") << "the shown page stays";

    // An ordinary request waits past that time.
    const std::string plain = server.url("/silent?plain");
    log.clear();
    web->loadURL(plain);
    ASSERT_TRUE(waitFor([&] { return !sentFor("/silent?plain").empty(); }));
    const auto sent = std::chrono::steady_clock::now();
    waitFor([&] { return std::chrono::steady_clock::now() - sent > std::chrono::duration<double>(2 * kTimeout); });
    EXPECT_TRUE(log.empty()) << log.front();
}

// A stop ends a load under way that would otherwise finish: the load is
// reported failed, never finished, and the page shown stays. Let be, the
// same load finishes.
TEST_F(WebViewTest, AStopEndsALoadThatWouldOtherwiseFinish)
{
    constexpr int kLateMs = 1500;
    e2dtest::TestHttpServer server;
    server.route("/late", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = page("#0000ff", "late");
        response.headers.emplace_back("Content-Type", "text/html");
        response.delayBeforeHeadersMs = kLateMs;
        return response;
    });
    WebView* web = makeWebView();
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "let be");
        web->loadFile("page.html");
        ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
        const std::string url = server.url(stop ? "/late?stopped" : "/late?let-be");
        const std::size_t asked = server.requests().size();
        log.clear();
        web->loadURL(url);
        // Under way: the server has the request.
        ASSERT_TRUE(waitFor([&] { return server.requests().size() > asked; }));
        const auto requested = std::chrono::steady_clock::now();
        if (stop)
            web->stopLoading();
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log, std::vector<std::string>{(stop ? "fail " : "finish ") + url});
        if (!stop)
            continue;
        // Past the time the server's answer came, nothing more is said and
        // the page shown stays.
        waitFor([&] { return std::chrono::steady_clock::now() - requested > std::chrono::milliseconds(2 * kLateMs); });
        EXPECT_EQ(log, std::vector<std::string>{"fail " + url});
        EXPECT_EQ(evaluate(web, "document.title"), "page");
    }
}

// Where the page draws nothing, a transparent background shows what lies
// under the view, before the page's first picture and after; the default
// background is white.
TEST_F(WebViewTest, ATransparentBackgroundShowsWhatLiesUnderTheView)
{
    struct Case {
        const char* name;
        bool transparent;
        std::uint32_t background;
    };
    for (const Case& c : {Case{"opaque", false, 0xFFFFFFFFu}, Case{"transparent", true, kBlue}}) {
        SCOPED_TRACE(c.name);
        WebView* web = makeWebView(false);
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 256, 256));
        scene->addChild(web);
        if (c.transparent)
            web->setBackgroundTransparent();
        runFrames(1);
        EXPECT_EQ(colourAt(100, 40), c.background) << "before the page's first picture";
        log.clear();
        // A red box in the top-left corner on a page of no colour of its own.
        web->loadHTMLString(
            "<body style='margin:0'><div style='width:40px;height:20px;background:#ff0000'></div></body>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        ASSERT_TRUE(waitForColour(30, 80, kRed));
        EXPECT_EQ(colourAt(100, 40), c.background);
        EXPECT_EQ(colourAt(10, 10), kBlue) << "beside the view";
        web->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace
} // namespace e2d
