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

// A page of the game's, "<name>.html" in the resources and "/<name>" from the
// server, which answers after 300 ms so that the page being left has time to
// act meanwhile.
void servePage(e2dtest::TestHttpServer& server, test::TempTree& tree, const std::string& name, const std::string& body)
{
    server.route("/" + name, [body](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = body;
        response.headers.emplace_back("Content-Type", "text/html");
        response.delayBeforeHeadersMs = 300;
        return response;
    });
    tree.write(name + ".html", body);
}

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
    servePage(server, tree, "plain", page("#0000ff", "plain"));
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

// A page stopping its own loads as fast as it can, from a timer or from a
// loop of messages as well, cannot stop the game's: the page's own load ends
// in one report (it may stop itself before it finished), and a load the game
// asks for while the page is shown ends in one report, a finish, with the
// view on its page. From files and from a server that answers after 300 ms;
// several rounds, since the page's stops and the load race.
TEST_F(WebViewTest, APageStoppingItselfDoesNotStopTheGamesLoad)
{
    struct Stopper {
        const char* name;
        const char* script;
    };
    const Stopper stoppers[] = {
        {"a timer", "setInterval(function () { n++; window.stop(); }, 1);"},
        {"a timer and a loop of messages",
         "setInterval(function () { n++; window.stop(); }, 1);"
         "var c = new MessageChannel(); c.port1.onmessage = function () { window.stop(); c.port2.postMessage(0); };"
         "c.port2.postMessage(0);"},
    };
    e2dtest::TestHttpServer server;
    servePage(server, tree, "plain", page("#0000ff", "plain"));
    constexpr int kRounds = 3;
    for (const Stopper& stopper : stoppers) {
        SCOPED_TRACE(stopper.name);
        tree.write("stopper.html", std::string("<title>stopper</title><body style='margin:0;background:#ff0000'>"
                                               "<script>var n = 0; ") +
                                       stopper.script + "</script></body>");
        WebView* web = makeWebView();
        for (int round = 0; round < 2 * kRounds; ++round) {
            const std::string plain =
                (round % 2 ? server.url("/plain") : fileURL("plain.html")) + "?round=" + std::to_string(round);
            SCOPED_TRACE(plain);
            const std::string stopperURL = fileURL("stopper.html") + "?round=" + std::to_string(round);
            log.clear();
            web->loadURL(stopperURL);
            ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
            EXPECT_TRUE(log.front() == "finish " + stopperURL || log.front() == "fail " + stopperURL) << log.front();
            ASSERT_TRUE(waitForColour(100, 40, kRed));
            // The page is under way: it has stopped itself a few times.
            ASSERT_TRUE(waitFor([&] { return evaluate(web, "n > 3") == "true"; }));
            EXPECT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
            log.clear();
            web->loadURL(plain);
            ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
            EXPECT_EQ(log.front(), "finish " + plain);
            EXPECT_TRUE(waitForColour(100, 40, kBlue));
            EXPECT_EQ(evaluate(web, "document.title"), "plain");
            EXPECT_EQ(log, std::vector<std::string>{"finish " + plain});
        }
        web->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// One step of the game's through a view's history, with the page it leads to:
// a load, back, forward, or a script of the page's (which is no load of the
// game's, reported or asked about).
struct HistoryStep {
    enum Kind { Load, Back, Forward, Script } kind;
    std::string what;
    // The page the view is on after the step (a load's report names it).
    std::string url;
};

class WebHistoryTest : public WebViewTest {
protected:
    // Runs the steps in order. Each load of the game's is asked about with
    // the URL of the entry it goes to and is reported once, finished,
    // naming the page the view is then on; nothing else is said. The page
    // shown really is there: its script reads its own address.
    void walk(WebView* web, const std::vector<HistoryStep>& steps)
    {
        web->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            asked.push_back(url);
            return true;
        });
        for (const HistoryStep& step : steps) {
            const char* kinds[] = {"load ", "back to ", "forward to ", "script to "};
            SCOPED_TRACE(kinds[step.kind] + step.url);
            log.clear();
            asked.clear();
            switch (step.kind) {
            case HistoryStep::Load:
                web->loadURL(step.what);
                break;
            case HistoryStep::Back:
                web->goBack();
                break;
            case HistoryStep::Forward:
                web->goForward();
                break;
            case HistoryStep::Script:
                evaluate(web, step.what);
                ASSERT_TRUE(waitFor([&] { return evaluate(web, "location.href") == step.url; }));
                break;
            }
            if (step.kind != HistoryStep::Script) {
                ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
                EXPECT_EQ(asked, std::vector<std::string>{step.url});
            }
            EXPECT_EQ(evaluate(web, "location.href"), step.url);
            EXPECT_EQ(nativeOf(web)->getCurrentURL(), step.url);
            const std::vector<std::string> reports = step.kind == HistoryStep::Script
                                                         ? std::vector<std::string>{}
                                                         : std::vector<std::string>{"finish " + step.url};
            EXPECT_EQ(log, reports);
        }
        // What went before says nothing more: the next load is reported as
        // itself, once.
        log.clear();
        web->loadFile("next.html");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_TRUE(waitForColour(100, 40, kBlue));
        EXPECT_EQ(evaluate(web, "document.title"), "next");
        EXPECT_EQ(log, std::vector<std::string>{"finish " + fileURL("next.html")});
    }

    // The URLs the game was asked about during a step.
    std::vector<std::string> asked;
};

// A load the engine does in the document shown (the page's URL with another
// fragment, back or forward between entries of fragments) is asked about
// and reported finished once, when it happens.
TEST_F(WebHistoryTest, ALoadDoneInTheDocumentShownIsReportedOnceWhenItHappens)
{
    WebView* web = makeWebView();
    const std::string url = fileURL("page.html");
    walk(web, {
                  {HistoryStep::Load, url, url},
                  {HistoryStep::Load, url + "#a", url + "#a"},
                  {HistoryStep::Load, url + "#b", url + "#b"},
                  {HistoryStep::Back, "", url + "#a"},
                  {HistoryStep::Back, "", url},
                  {HistoryStep::Forward, "", url + "#a"},
                  {HistoryStep::Script, "location.hash = 'c'", url + "#c"},
                  {HistoryStep::Back, "", url + "#a"},
                  {HistoryStep::Load, url + "#a", url + "#a"},
              });
}

// Back and forward move one entry of the view's history, whether it is a
// document of its own or an entry the page pushed into its history.
TEST_F(WebHistoryTest, BackAndForwardMoveOneEntryOfTheViewsHistory)
{
    WebView* web = makeWebView();
    const std::string url = fileURL("page.html");
    walk(web, {
                  {HistoryStep::Load, url + "?d=1", url + "?d=1"},
                  {HistoryStep::Load, url + "?d=2", url + "?d=2"},
                  {HistoryStep::Load, url + "?d=3", url + "?d=3"},
                  {HistoryStep::Script, "history.pushState(1, '', '?d=3&s=1'); history.pushState(2, '', '?d=3&s=2')",
                   url + "?d=3&s=2"},
                  {HistoryStep::Back, "", url + "?d=3&s=1"},
                  {HistoryStep::Back, "", url + "?d=3"},
                  {HistoryStep::Back, "", url + "?d=2"},
                  {HistoryStep::Forward, "", url + "?d=3"},
                  {HistoryStep::Forward, "", url + "?d=3&s=1"},
                  {HistoryStep::Forward, "", url + "?d=3&s=2"},
                  {HistoryStep::Back, "", url + "?d=3&s=1"},
              });
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
}

// A page whose unload handler never returns holds its web process as the
// game's next page comes: the page stopped, named in the log line, is that
// one, and the game's load goes on in a fresh process and finishes. The
// short time-out covers only the handler's spin: the pages' own starts, in
// fresh processes on a busy machine, have the usual one.
TEST_F(WebViewTest, APageStoppedAsItIsLeftIsTheOneNamed)
{
    tree.write("spin.html", "<title>spin</title><script>addEventListener('unload', function () { while (true) {} });"
                            "</script>");
    tree.write("plain.html", page("#0000ff", "plain"));
    WebView* web = makeWebView();
    const std::string spin = fileURL("spin.html");
    web->loadURL(spin);
    ASSERT_TRUE(waitForLog("finish " + spin));
    const std::string plain = fileURL("plain.html") + "?try=2";
    log.clear();
    WebViewLinux::setScriptTimeout(2.0);
    web->loadURL(plain);
    ASSERT_TRUE(waitFor([&] { return !linesWith("was stopped").empty(); }));
    WebViewLinux::setScriptTimeout(0.0);
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"finish " + plain});
    EXPECT_TRUE(waitForColour(100, 40, kBlue));
    const std::vector<std::string> lines = linesWith("was stopped");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find("the page '" + spin + "' was stopped: its web process gave no answer within 2.0 s"),
              std::string::npos)
        << lines.front();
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
