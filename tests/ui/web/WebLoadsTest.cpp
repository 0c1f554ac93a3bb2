// The loads the game asks for, through the view's host: each ends in one
// report (a finish or a failure) whatever the page being left does, a
// finish only once its page is shown; a load cut short every time gives up
// after its third start, any load at its time-out, and a stop ends a load
// under way; a reload loads the page shown again; a transparent background
// shows what lies under the view.

#include "ui/web/WebViewFixture.h"

#include "2d/layers/LayerColor.h"
#include "support/TestHttpServer.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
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
    server.route("/" + name, e2dtest::TestHttpServer::html(body, 300));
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
    // The page of the round under way.
    server.route("/restless",
                 [&](const e2dtest::TestHttpServer::Request&) { return e2dtest::TestHttpServer::html(restlessPage); });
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
        closeView(web);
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
        closeView(web);
    }
}

// A page given as a string that stops itself every millisecond, shown after
// a page from a server (another site, whose process it does not share):
// what the game asks for next (a file, a reload of the string page, a file
// by name, another string) ends in one report, and a finish shows its page.
// Five rounds of each, since the page's stops and the load race.
TEST_F(WebViewTest, AStringPageStoppingItselfDoesNotSwallowTheGamesLoad)
{
    e2dtest::TestHttpServer server;
    server.route("/served", e2dtest::TestHttpServer::html(page("#00ff00", "served")));
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string stopper = "<title>stopper</title><body style='margin:0;background:#ff0000'><script>"
                                "var n = 0; setInterval(function () { n++; window.stop(); }, 1);</script></body>";
    struct Next {
        const char* name;
        std::function<void(WebView*)> ask;
        // The title of the page it shows, and its URL ("": the string page's).
        const char* title;
        std::string url;
    };
    const Next nexts[] = {
        {"a file", [&](WebView* web) { web->loadURL(fileURL("plain.html")); }, "plain", fileURL("plain.html")},
        {"a reload", [](WebView* web) { web->reload(); }, "stopper", ""},
        {"a file by name", [](WebView* web) { web->loadFile("plain.html"); }, "plain", fileURL("plain.html")},
        {"another string", [](WebView* web) { web->loadHTMLString(page("#0000ff", "string")); }, "string", ""},
    };
    constexpr int kRounds = 5;
    for (const Next& next : nexts) {
        SCOPED_TRACE(next.name);
        WebView* web = makeWebView();
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            const std::string served = server.url("/served?round=" + std::to_string(round));
            log.clear();
            web->loadURL(served);
            ASSERT_TRUE(waitForLog("finish " + served));
            log.clear();
            web->loadHTMLString(stopper);
            ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
            // The page is under way: it has stopped itself a few times.
            ASSERT_TRUE(waitFor([&] { return evaluate(web, "n > 3") == "true"; }));
            const std::string base = nativeOf(web)->getCurrentURL();
            log.clear();
            next.ask(web);
            ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
            const std::string url = next.url.empty() ? base : next.url;
            if (next.url.empty() && std::string(next.title) == "stopper")
                EXPECT_TRUE(log.front() == "finish " + url || log.front() == "fail " + url) << log.front();
            else
                EXPECT_EQ(log.front(), "finish " + url);
            EXPECT_EQ(evaluate(web, "document.title"), next.title);
            EXPECT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
        }
        closeView(web);
    }
}

// A page that stops and reloads itself every millisecond, left for a page
// of the game's, twenty times: the game's load is reported once, a finish
// when its page is shown (its title is read at once), and nothing of the
// page being left follows; a line saying a page was stopped (the page being
// left, past its navigation budget) names the page being left.
TEST_F(WebViewTest, ALoadIsReportedFinishedOnlyOnceItsPageIsShown)
{
    constexpr int kTries = 20;
    tree.write("plain.html", page("#0000ff", "plain"));
    tree.write("reloader.html", "<title>reloader</title><body style='margin:0;background:#ff0000'><script>"
                                "setInterval(function () { window.stop(); location.reload(); }, 1);</script></body>");
    WebView* web = makeWebView();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const std::string reloader = fileURL("reloader.html") + "?try=" + std::to_string(attempt);
        const std::string plain = fileURL("plain.html") + "?try=" + std::to_string(attempt);
        SCOPED_TRACE(plain);
        const std::size_t from = engineLogSize();
        web->loadURL(reloader);
        ASSERT_TRUE(waitFor([&] { return evaluate(web, "document.title") == "reloader"; }));
        log.clear();
        web->loadURL(plain);
        const auto aboutPlain = [&] {
            std::vector<std::string> entries;
            std::copy_if(log.begin(), log.end(), std::back_inserter(entries),
                         [&](const std::string& entry) { return entry.find(plain) != std::string::npos; });
            return entries;
        };
        ASSERT_TRUE(waitFor([&] { return !aboutPlain().empty(); }));
        EXPECT_EQ(evaluate(web, "document.title"), "plain") << "reported " << aboutPlain().front();
        EXPECT_EQ(aboutPlain(), std::vector<std::string>{"finish " + plain});
        EXPECT_EQ(log.back(), "finish " + plain) << ::testing::PrintToString(log);
        for (const std::string& line : linesWith("was stopped", from))
            EXPECT_NE(line.find("the page '" + reloader + "' was stopped"), std::string::npos) << line;
    }
}

// A load whose web process ends before its page comes, every time (killed
// here as each process starts, the server holding the page back): it starts
// again in a fresh process twice, each time with a line saying so, then
// fails with a line saying its start was cut short three times. The next
// load works.
TEST_F(WebViewTest, ALoadCutShortEveryTimeFailsAfterItsThirdStart)
{
    e2dtest::TestHttpServer server;
    e2dtest::TestHttpServer::Response heldPage = e2dtest::TestHttpServer::heldUntilStop();
    heldPage.body = page("#0000ff", "held");
    server.route("/held", heldPage);
    WebView* web = makeWebView();
    web->loadFile("page.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
    const std::string held = server.url("/held");
    log.clear();
    const std::size_t from = engineLogSize();
    web->loadURL(held);
    std::vector<int> killed;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const int pid : webProcessChildren())
                if (std::find(killed.begin(), killed.end(), pid) == killed.end() && ::kill(pid, SIGKILL) == 0)
                    killed.push_back(pid);
            return !log.empty();
        },
        60.0));
    EXPECT_EQ(log, std::vector<std::string>{"fail " + held});
    const std::vector<std::string> again =
        linesWith("the load of '" + held + "' starts again in a fresh web process: ", from);
    EXPECT_EQ(again.size(), 2u) << ::testing::PrintToString(again);
    const std::vector<std::string> failed = linesWith("loading '" + held + "' failed: ", from);
    ASSERT_EQ(failed.size(), 1u) << ::testing::PrintToString(failed);
    EXPECT_NE(failed.front().find("its start was cut short 3 times"), std::string::npos) << failed.front();
    log.clear();
    web->loadFile("next.html");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"finish " + fileURL("next.html")});
    EXPECT_EQ(evaluate(web, "document.title"), "next");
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
// An ordinary request asks for nothing of the kind, and waits twice as long. What the
// server was sent is read from requests it answers too, since on a busy
// machine the engine may take longer than the short time-out to send one.
TEST_F(WebViewTest, ARequestSkippingCachedDataSaysSoAndGivesUpAtItsTimeOut)
{
    constexpr double kTimeout = 5.0;
    e2dtest::TestHttpServer server;
    server.route("/silent", e2dtest::TestHttpServer::heldUntilStop());
    server.route("/served", e2dtest::TestHttpServer::html(page("#00ff00", "served")));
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

    // An ordinary request waits past that time, and gives up at twice it
    // (counted from when the host had it, after the game asked).
    const std::string plain = server.url("/silent?plain");
    log.clear();
    const std::size_t plainFrom = engineLogSize();
    const auto plainAsked = std::chrono::steady_clock::now();
    web->loadURL(plain);
    ASSERT_TRUE(waitFor([&] { return !sentFor("/silent?plain").empty(); }));
    waitFor(
        [&] { return std::chrono::steady_clock::now() - plainAsked > std::chrono::duration<double>(1.5 * kTimeout); });
    EXPECT_TRUE(log.empty()) << log.front();
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }, 60.0));
    EXPECT_GE(std::chrono::steady_clock::now() - plainAsked, std::chrono::duration<double>(2 * kTimeout));
    EXPECT_EQ(log, std::vector<std::string>{"fail " + plain});
    const std::vector<std::string> plainLines = linesWith(plain, plainFrom);
    ASSERT_EQ(plainLines.size(), 1u) << ::testing::PrintToString(plainLines);
    EXPECT_NE(plainLines.front().find("it neither finished nor failed within 10.0 s"), std::string::npos)
        << plainLines.front();
    EXPECT_EQ(evaluate(web, "document.title"), "served") << "the shown page stays";
}

// A stop ends a load under way that would otherwise finish: the load is
// reported failed, never finished, and the page shown stays. Let be, the
// same load finishes.
TEST_F(WebViewTest, AStopEndsALoadThatWouldOtherwiseFinish)
{
    constexpr int kLateMs = 1500;
    e2dtest::TestHttpServer server;
    server.route("/late", e2dtest::TestHttpServer::html(page("#0000ff", "late"), kLateMs));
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

// Loads the game gave up (stopped, or at their time-out, or given way to the
// next) before the engine got to them: the page shown holds its web process
// still in a script, so the engine decides their navigations, or a
// redirect of one under way, only later. Each is reported failed, and once
// the engine gets to them the game is not asked about them again, nor are
// they made: a load, two loads one after the other, a step back (the
// engine's history at its entry by then or not), a load whose redirect
// comes in after the stop.
TEST_F(WebViewTest, LoadsGivenUpBeforeTheirNavigationWasDecidedAreNotAskedAboutAgain)
{
    e2dtest::TestHttpServer server;
    server.route("/page", e2dtest::TestHttpServer::html(page("#ff0000", "page")));
    server.route("/next", e2dtest::TestHttpServer::html(page("#0000ff", "next")));
    HeldAnswer held(server, "/hold");
    // A redirect to /next, held until the test lets it go (a minute at most).
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    server.route("/redirect", [gate](const e2dtest::TestHttpServer::Request&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait_for(lock, std::chrono::seconds(60), [&] { return gate->open; });
        e2dtest::TestHttpServer::Response response;
        response.status = 302;
        response.reason = "Found";
        response.headers.emplace_back("Location", "/next?redirected");
        return response;
    });
    const auto openRedirect = [gate] {
        {
            std::lock_guard<std::mutex> lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
    };
    enum class Kind { Load, Loads, Back, Redirect };
    struct Case {
        const char* name;
        Kind kind;
        // Its time-out ends it, rather than a stop.
        bool timeout;
    };
    const Case cases[] = {{"load-stop", Kind::Load, false},
                          {"load-timeout", Kind::Load, true},
                          {"loads-stop", Kind::Loads, false},
                          {"back-stop", Kind::Back, false},
                          {"redirect-stop", Kind::Redirect, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebView* web = makeWebView();
        const std::string before = server.url("/next?before-") + c.name;
        const std::string left = server.url("/page?") + c.name;
        for (const std::string& url : {before, left}) {
            web->loadURL(url);
            ASSERT_TRUE(waitForLog("finish " + url));
        }
        std::vector<std::string> asked;
        web->setOnShouldStartLoading([&](WebView*, const std::string& url) {
            asked.push_back(url);
            return true;
        });
        const long nextRequests = server.requestsTo("/next");
        const std::size_t from = engineLogSize();
        log.clear();
        std::vector<std::string> loads;
        const auto hold = [&] {
            held.hold();
            const long holds = server.requestsTo("/hold");
            web->evaluateJS(held.script(), nullptr);
            return waitFor([&] { return server.requestsTo("/hold") > holds; });
        };
        WebViewLinux::setCleanRequestTimeout(1.0);
        if (c.kind == Kind::Redirect) {
            // Under way (the server has its request) before the page is held.
            loads = {server.url("/redirect?") + c.name};
            web->loadURL(loads.front());
            ASSERT_TRUE(waitFor([&] { return server.requestsTo("/redirect") > 0; }));
            ASSERT_TRUE(hold());
            openRedirect();
            // The redirect reaches the page's process before the stop does.
            runFrames(30);
        } else {
            ASSERT_TRUE(hold());
            if (c.kind == Kind::Back) {
                loads = {before};
                web->goBack();
            } else {
                if (c.kind == Kind::Loads)
                    loads.push_back(server.url("/next?first-") + c.name);
                loads.push_back(server.url("/next?") + c.name);
            }
            for (std::size_t i = 0; i < loads.size(); ++i) {
                if (c.kind != Kind::Back)
                    web->loadURL(loads[i], true);
                // The answer goes to the host before anything sent after it.
                ASSERT_TRUE(waitFor([&] { return asked.size() == i + 1; }));
            }
        }
        if (!c.timeout)
            web->stopLoading();
        ASSERT_TRUE(waitFor([&] { return log.size() == loads.size(); }));
        WebViewLinux::setCleanRequestTimeout(0.0);
        held.letGo();
        // The page's process has got to what the engine sent it meanwhile
        // once a script sent after it answers.
        EXPECT_EQ(evaluate(web, "document.title"), "page");
        runFrames(10);
        EXPECT_EQ(asked, loads);
        std::vector<std::string> failures;
        for (const std::string& url : loads)
            failures.push_back("fail " + url);
        EXPECT_EQ(log, failures);
        EXPECT_EQ(linesWith(c.timeout ? "failed: no answer within 1.0 s" : "failed: the game stopped it", from).size(),
                  1u);
        EXPECT_EQ(server.requestsTo("/next"), nextRequests);
        closeView(web);
    }
}

// A load given up after the engine decided its navigation and before its
// start (the page being left holds its web process in its beforeunload
// handler, which may not wait on a request: it spins a while), then a load of another site that ends before the engine
// decided it (stopped, or refused by the game): the first load's start, which comes once the page lets go, and its end
// say nothing more. Each load is reported failed once (the refused one not at all), and the page shown stays.
TEST_F(WebViewTest, ALoadGivenUpAfterItsDecisionSaysNothingWhenItStartsAfterTheNextEnded)
{
    // How long the page being left holds its process once the first load is
    // decided: the game's calls after it are done well within it, and the
    // case is tried again (at most three times) where they were not.
    constexpr int kHoldMs = 2500;
    e2dtest::TestHttpServer server;
    e2dtest::TestHttpServer other(2);
    server.route("/page", e2dtest::TestHttpServer::html(page("#ff0000", "page")));
    server.route("/next", e2dtest::TestHttpServer::html(page("#0000ff", "next")));
    other.route("/far", e2dtest::TestHttpServer::html(page("#00ff00", "far")));
    // The time (ms since the epoch) the page's hold ends, from its beacon.
    std::mutex mutex;
    long long holdEnds = 0;
    server.route("/holding", [&](const e2dtest::TestHttpServer::Request& request) {
        std::lock_guard<std::mutex> lock(mutex);
        holdEnds = std::atoll(request.query.c_str()) + kHoldMs;
        return e2dtest::TestHttpServer::html("");
    });
    const auto holdEnd = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return holdEnds;
    };
    struct Case {
        const char* name;
        // The second load is refused by the game, rather than stopped.
        bool refused;
    };
    for (const Case& c : {Case{"stopped", false}, Case{"refused", true}}) {
        SCOPED_TRACE(c.name);
        bool held = false;
        for (int attempt = 0; attempt < 3 && !held; ++attempt) {
            WebView* web = makeWebView();
            const std::string shown = server.url("/page?") + c.name;
            web->loadURL(shown);
            ASSERT_TRUE(waitForLog("finish " + shown));
            const std::string first = server.url("/next?") + c.name;
            const std::string second = other.url("/far?") + c.name;
            std::vector<std::string> asked;
            web->setOnShouldStartLoading([&](WebView*, const std::string& url) {
                asked.push_back(url);
                return !(c.refused && url == second);
            });
            {
                std::lock_guard<std::mutex> lock(mutex);
                holdEnds = 0;
            }
            evaluate(web, "window.addEventListener('beforeunload', function () { var t = Date.now();"
                          " navigator.sendBeacon('/holding?' + t); while (Date.now() - t < " +
                              std::to_string(kHoldMs) + ") {} });");
            log.clear();
            web->loadURL(first);
            // Decided: the page being left runs its beforeunload handler.
            ASSERT_TRUE(waitFor([&] { return holdEnd() != 0; }));
            web->loadURL(second);
            ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
            if (!c.refused)
                web->stopLoading();
            const std::size_t reports = c.refused ? 1 : 2;
            ASSERT_TRUE(waitFor([&] { return log.size() == reports; }));
            held = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() < holdEnd();
            if (held) {
                // The page's process has got to all the engine sent it once
                // a script sent after it answers; where the first load went
                // on, its page comes soon after.
                EXPECT_EQ(evaluate(web, "document.title"), "page");
                runFrames(10);
                EXPECT_EQ(evaluate(web, "document.title"), "page");
                EXPECT_EQ(asked, (std::vector<std::string>{first, second}));
                std::vector<std::string> reported{"fail " + first};
                if (!c.refused)
                    reported.push_back("fail " + second);
                EXPECT_EQ(log, reported);
            }
            closeView(web);
        }
        EXPECT_TRUE(held) << "the game's calls were never done while the page held its process";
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
        closeView(web);
    }
}

// The page being left acts as the game answers its should-start question,
// in the page's web process just before the load comes there (the game
// runs a script of the page from its answer). A bridge call from a frame it
// makes is the page's, not the game's load, which goes on: the game is
// asked about the load once and told of its finish once. A page held still
// until the engine has been given the load, with an entry of its history
// and a stop left for its next task, takes them as the load's decision is
// on its way: the stop drops the load, and the new entry is no load done in
// place; the load starts again in a fresh process and finishes there.
// Tried until the page's stop came before the load started.
TEST_F(WebViewTest, WhatThePageBeingLeftDoesAsTheGameAnswersIsNotTheGamesLoad)
{
    e2dtest::TestHttpServer server;
    server.route("/page", e2dtest::TestHttpServer::html(page("#ff0000", "page")));
    server.route("/plain", e2dtest::TestHttpServer::html(page("#0000ff", "plain")));
    HeldAnswer held(server, "/hold");
    struct Leaving {
        const char* name;
        std::string script;
        // What the page reaches the game with (a bridge call), besides.
        const char* bridged;
        // The line saying the page stopped the load, when it must.
        bool stops;
    };
    const Leaving leavings[] = {
        {"a bridge call from a frame",
         "var f = document.createElement('iframe'); f.src = 'game://leaving'; document.body.appendChild(f); 1",
         "game://leaving", false},
        {"an entry of its history and a stop as the load's decision is on its way",
         "setTimeout(function () { history.pushState(0, '', '?pushed'); window.stop(); }, 0);" + held.script() + " 1",
         nullptr, true},
    };
    const std::string left = server.url("/page");
    const std::string plain = server.url("/plain");
    const std::string stoppedFirst = "WebViewLinux: the load of '" + plain +
                                     "' starts again in a fresh web process: the page being left stopped it "
                                     "before it started";
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(leaving.name);
        WebView* web = makeWebView();
        web->setJavascriptInterfaceScheme("game");
        bool stopped = !leaving.stops;
        for (int attempt = 1; attempt <= 10 && (attempt == 1 || !stopped) && !HasFailure(); ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            web->setOnShouldStartLoading([](WebView*, const std::string&) { return true; });
            log.clear();
            web->loadURL(left);
            ASSERT_TRUE(waitForLog("finish " + left));
            held.hold();
            std::vector<std::string> asked;
            web->setOnShouldStartLoading([&](WebView* view, const std::string& url) {
                asked.push_back(url);
                if (url == plain && asked.size() == 1)
                    view->evaluateJS(leaving.script, nullptr);
                return true;
            });
            const std::size_t from = engineLogSize();
            log.clear();
            web->loadURL(plain);
            // The engine was given the load (the view names it).
            ASSERT_TRUE(waitFor([&] { return nativeOf(web)->getCurrentURL() == plain; }));
            held.letGo();
            ASSERT_TRUE(waitFor([&] { return logHas("finish " + plain) || logHas("fail " + plain); }));
            runFrames(10);
            EXPECT_EQ(asked, std::vector<std::string>{plain});
            std::vector<std::string> reports{"finish " + plain};
            if (leaving.bridged)
                reports.insert(reports.begin(), std::string("js ") + leaving.bridged);
            EXPECT_EQ(log, reports);
            EXPECT_EQ(evaluate(web, "location.href"), plain);
            EXPECT_EQ(evaluate(web, "document.title"), "plain");
            if (leaving.stops)
                stopped =
                    linesWith("starts again in a fresh web process", from) == std::vector<std::string>{stoppedFirst};
        }
        EXPECT_TRUE(stopped) << "the page's stop never came before the load started";
        closeView(web);
    }
}

// A load of the game's redirected to a URL of a given length: at the URL
// bound it finishes there; past it the load fails with one line naming the
// bound, and the page being left stays as it was (its document still there,
// neither stopped nor started again).
TEST_F(WebViewTest, ARedirectPastTheURLBoundFailsItsLoadAndLeavesThePageShown)
{
    e2dtest::TestHttpServer server;
    server.route("/left", e2dtest::TestHttpServer::html(page("#ff0000", "left")));
    server.route("/plain", e2dtest::TestHttpServer::html(page("#0000ff", "plain")));
    // "/redir?N" answers with a redirect to a URL of N bytes.
    const auto target = [&](std::size_t bytes) {
        const std::string head = server.url("/plain?");
        return head + std::string(bytes - head.size(), 'a');
    };
    server.route("/redir", [&](const e2dtest::TestHttpServer::Request& request) {
        e2dtest::TestHttpServer::Response moved;
        moved.status = 302;
        moved.reason = "Found";
        moved.headers = {{"Location", target(std::stoul(request.query))}};
        return moved;
    });
    const std::size_t bound = 8192;
    WebView* web = makeWebView();
    for (const std::size_t bytes : {bound, bound + 1, bound + 845}) {
        SCOPED_TRACE(bytes);
        const std::string left = server.url("/left?" + std::to_string(bytes));
        web->loadURL(left);
        ASSERT_TRUE(waitForLog("finish " + left));
        evaluate(web, "window.marker = 'kept'; 1");
        const std::string redir = server.url("/redir?" + std::to_string(bytes));
        log.clear();
        const std::size_t from = engineLogSize();
        web->loadURL(redir);
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        runFrames(10);
        if (bytes <= bound) {
            EXPECT_EQ(log, std::vector<std::string>{"finish " + target(bytes)});
            EXPECT_EQ(evaluate(web, "document.title"), "plain");
            continue;
        }
        EXPECT_EQ(log, std::vector<std::string>{"fail " + redir});
        EXPECT_EQ(linesWith("WebViewLinux:", from),
                  std::vector<std::string>{"WebViewLinux: loading '" + redir +
                                           "' failed: it was redirected to a URL of " + std::to_string(bytes) +
                                           " bytes, more than 8192"});
        EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title + ' ' + window.marker"), left + " left kept");
        EXPECT_EQ(nativeOf(web)->getCurrentURL(), left);
    }
}

// A reload loads the page shown again: a page given as a string (its
// string, even in a fresh web process, which has nothing of it), and a
// file shown after one (not the string).
TEST_F(WebViewTest, AReloadLoadsThePageShownAgain)
{
    struct Case {
        const char* name;
        // What the game does once the string page is shown, which brings
        // one report.
        std::function<void(WebView*)> after;
        // The page shown then: its file ("": the string page) and title.
        const char* file;
        const char* title;
    };
    const Case cases[] = {
        {"a string page whose web process ended",
         [&](WebView*) {
             const std::vector<int> processes = webProcessChildren();
             ASSERT_FALSE(processes.empty());
             for (const int pid : processes)
                 ::kill(pid, SIGKILL);
         },
         "", "string"},
        {"a file after a string page", [&](WebView* web) { web->loadFile("next.html"); }, "next.html", "next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebView* web = makeWebView();
        log.clear();
        web->loadHTMLString(page("#ff0000", "string"));
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        const std::string base = log.front().substr(std::strlen("finish "));
        c.after(web);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
        const std::string shown = *c.file ? fileURL(c.file) : base;
        log.clear();
        web->reload();
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        runFrames(10);
        EXPECT_EQ(log, std::vector<std::string>{"finish " + shown});
        EXPECT_EQ(evaluate(web, "document.title"), c.title);
        closeView(web);
    }
}

} // namespace
} // namespace e2d
