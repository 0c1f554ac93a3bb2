// The web view with this platform's browser engine: pages from strings, files
// and a loopback HTTP server painted at the widget's rectangle (pixels read
// back), scripts and their results, the bridge scheme and navigation
// decisions, touches and scrolling, history, visibility, clones, and the web
// process ending with the view. Waits run frames until what is awaited
// happens; the engine's first frame takes about half a second.

#include "ui/web/WebViewFixture.h"

#include "2d/core/Utils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/webview-host/WebNavigationBudget.h"
#include "platform/linux/webview/WebViewLinux.h"
#include "renderer/images/Image.h"
#include "support/TempTree.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "support/WebProcesses.h"
#include "ui/views/WebView.h"
#include "ui/views/WebViewImpl.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace e2d {
namespace {

using namespace webtest;
using experimental::ui::WebView;
using test::residentBytes;
using test::webProcessChildren;

TEST_F(WebViewTest, HtmlStringIsPaintedAtTheWidgetsRectangle)
{
    WebView* web = makeWebView();
    web->loadHTMLString(page("#ff0000", "string"));
    const std::string base = WebViewLinux::fileURLForPath(FileUtils::getInstance()->getDefaultResourceRootPath() + "/");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log.front().rfind("finish file://", 0), 0u) << log.front();
    // The finished load may come before the page's first painted frame.
    ASSERT_TRUE(waitForColour(100, 40, kRed));
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    for (const Probe& p :
         {Probe{21, 89, kGreen}, Probe{58, 71, kGreen}, Probe{62, 85, kRed}, Probe{30, 68, kRed}, Probe{119, 30, kRed},
          Probe{19, 50, kBlack}, Probe{120, 50, kBlack}, Probe{70, 90, kBlack}, Probe{70, 29, kBlack}})
        EXPECT_EQ(colourAt(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(nativeOf(web)->pageFrameWidth(), 100);
    EXPECT_EQ(nativeOf(web)->pageFrameHeight(), 60);

    // A script's change reaches the screen.
    web->evaluateJS("document.body.style.background = '#0000ff'");
    EXPECT_TRUE(waitForColour(100, 40, kBlue));

    // Half opacity blends the page over what is under it.
    web->setOpacityWebView(0.5f);
    runFrames(1);
    EXPECT_NEAR(static_cast<int>((colourAt(100, 40) >> 8) & 0xFF), 128, 3);
    web->setOpacityWebView(1.0f);

    // A larger widget lays the page out again at its size.
    web->setContentSize(Size(200, 100));
    EXPECT_TRUE(waitFor([&] { return nativeOf(web)->pageFrameWidth() == 200; }));
    EXPECT_TRUE(waitForColour(210, 40, kBlue));
}

TEST_F(WebViewTest, ScriptsAnswerTheirCaller)
{
    WebView* web = makeWebView();
    web->loadHTMLString("<p>scripts</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    struct Case {
        const char* script;
        const char* expected;
    };
    for (const Case& c :
         {Case{"1+2", "3"}, Case{"'a' + 'b'", "ab"}, Case{"document.querySelector('p').textContent", "scripts"}})
        EXPECT_EQ(evaluate(web, c.script), c.expected) << c.script;
    EXPECT_EQ(evaluate(web, "throw new Error('no')").rfind("!", 0), 0u);
    // One without a callback runs too.
    web->evaluateJS("window.marker = 7");
    EXPECT_EQ(evaluate(web, "window.marker"), "7");

    // A view closed before its answer came never hears it.
    bool late = false;
    web->evaluateJS("1", [&late](WebView*, bool, const std::string&) { late = true; });
    closeView(web);
    WebView* other = makeWebView();
    EXPECT_EQ(evaluate(other, "2"), "2");
    EXPECT_FALSE(late);
}

TEST_F(WebViewTest, PageComesFromALoopbackServer)
{
    e2dtest::TestHttpServer server;
    server.route("/page", e2dtest::TestHttpServer::html(page("#ffff00", "served")));
    server.route("/data.bin", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = std::string(64, '\x01');
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        return response;
    });
    WebView* web = makeWebView();
    const std::string url = server.url("/page");
    web->loadURL(url);
    ASSERT_TRUE(waitForLog("finish " + url));
    EXPECT_TRUE(waitForColour(100, 40, kYellow));
    EXPECT_EQ(evaluate(web, "document.title"), "served");
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().front().path, "/page");

    // Nobody listens on a port the server no longer holds: the load fails with its URL.
    std::string refused;
    {
        e2dtest::TestHttpServer gone;
        refused = gone.url("/nothing");
    }
    log.clear();
    web->loadURL(refused, true);
    ASSERT_TRUE(waitForLog("fail " + refused));
    EXPECT_EQ(evaluate(web, "document.title"), "served") << "the shown page stays";
    EXPECT_EQ(log, std::vector<std::string>{"fail " + refused}) << "a failed load does not finish";

    // What is no page is not saved anywhere: the load fails and the page stays.
    log.clear();
    const std::string data = server.url("/data.bin");
    web->loadURL(data);
    ASSERT_TRUE(waitForLog("fail " + data));
    EXPECT_EQ(evaluate(web, "document.title"), "served");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(WebViewTest, BridgeLinksReachTheCallbackAndThePageStays)
{
    WebView* web = makeWebView();
    web->setJavascriptInterfaceScheme("game");
    const std::string html = "<body style='margin:0'><a id='buy' href='game://buy?item=3&amp;n=2' "
                             "style='display:block;width:100%;height:100%;background:#00ff00'>buy</a></body>";
    web->loadHTMLString(html);
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    ASSERT_TRUE(waitForColour(100, 40, kGreen));
    const std::string shown = nativeOf(web)->getCurrentURL();
    log.clear();

    // A finger tapping the link.
    tap(70, 60);
    ASSERT_TRUE(waitForLog("js game://buy?item=3&n=2"));
    // A script navigating; the scheme compares without regard to case.
    web->evaluateJS("location.href = 'GAME:close'");
    ASSERT_TRUE(waitForLog("js game:close"));
    EXPECT_EQ(evaluate(web, "document.getElementById('buy') ? 'still' : 'gone'"), "still");
    EXPECT_EQ(nativeOf(web)->getCurrentURL(), shown);
    EXPECT_EQ(log.size(), 2u) << "no load was reported";
}

TEST_F(WebViewTest, NavigationsAreAskedAndCanBeRefused)
{
    WebView* web = makeWebView();
    std::vector<std::string> asked;
    bool allow = true;
    web->setOnShouldStartLoading([&](WebView*, const std::string& url) {
        asked.push_back(url);
        return allow;
    });
    web->loadFile("page.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
    EXPECT_EQ(asked, std::vector<std::string>{fileURL("page.html")});

    allow = false;
    web->loadFile("next.html");
    ASSERT_TRUE(waitFor([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked.back(), fileURL("next.html"));
    // A page's own navigation is asked as well.
    web->evaluateJS("location.href = 'next.html'");
    ASSERT_TRUE(waitFor([&] { return asked.size() == 3; }));
    EXPECT_EQ(evaluate(web, "document.title"), "page");
    EXPECT_EQ(log.size(), 1u) << "refused loads report nothing";

    // Names outside the resources are refused before anything loads; a base
    // folder outside them fails the load.
    web->loadFile("../page.html");
    web->loadFile("/etc/hostname");
    web->loadHTMLString("<p>x</p>", "../up");
    ASSERT_TRUE(waitForLog("fail ../up"));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(WebViewTest, HistoryGoesBackAndForward)
{
    WebView* web = makeWebView();
    EXPECT_FALSE(web->canGoBack());
    web->loadFile("page.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
    web->loadFile("next.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("next.html")));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    log.clear();
    web->goBack();
    ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
    EXPECT_TRUE(web->canGoForward());
    web->goForward();
    ASSERT_TRUE(waitForLog("finish " + fileURL("next.html")));
    log.clear();
    web->reload();
    ASSERT_TRUE(waitForLog("finish " + fileURL("next.html")));
    EXPECT_TRUE(waitForColour(100, 40, kBlue));
}

TEST_F(WebViewTest, FingerDragsScrollThePage)
{
    WebView* web = makeWebView();
    web->loadHTMLString("<body style='margin:0'><div style='height:3000px;background:#ff0000'></div></body>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    ASSERT_TRUE(waitForColour(100, 40, kRed));
    EXPECT_EQ(evaluate(web, "window.scrollY"), "0");
    // Upwards in steps, as a finger moves.
    touchBegan(70, 35);
    for (int y = 40; y <= 85; y += 5) {
        touchMoved(70, static_cast<float>(y));
        runFrames(1);
    }
    touchEnded(70, 85);
    EXPECT_TRUE(waitFor([&] { return evaluate(web, "window.scrollY > 0") == "true"; }));
}

TEST_F(WebViewTest, PlatformViewIsMadeOnFirstNeed)
{
    WebView* web = makeWebView(false);
    web->setBounces(false);
    EXPECT_FALSE(nativeOf(web)->hasWebView());
    EXPECT_EQ(web->getOpacityWebView(), 0.0f);
    EXPECT_FALSE(web->canGoBack());
    web->evaluateJS("1 + 1");
    EXPECT_TRUE(nativeOf(web)->hasWebView());
    EXPECT_TRUE(nativeOf(web)->getBounces());
    EXPECT_EQ(web->getOpacityWebView(), 1.0f);
}

TEST_F(WebViewTest, ShownOnlyWhileOnStageAndVisible)
{
    WebView* web = makeWebView(false);
    web->loadHTMLString(page("#ff0000", "stage"));
    web->setVisible(true); // not on stage: stays hidden
    EXPECT_TRUE(nativeOf(web)->isHidden());
    scene->addChild(web);
    ASSERT_TRUE(waitForColour(100, 40, kRed));

    web->setVisible(false);
    runFrames(1);
    EXPECT_EQ(colourAt(100, 40), kBlack);
    web->setVisible(true);
    runFrames(1);
    EXPECT_EQ(colourAt(100, 40), kRed);

    web->retain();
    web->removeFromParent();
    runFrames(1);
    EXPECT_TRUE(nativeOf(web)->isHidden());
    EXPECT_EQ(colourAt(100, 40), kBlack);
    web->release();
}

TEST_F(WebViewTest, CloneCopiesCallbacksAndKeepsItsOwnPlatformView)
{
    WebView* web = makeWebView();
    web->setOnShouldStartLoading([](WebView*, const std::string&) { return false; });
    auto* copy = dynamic_cast<WebView*>(web->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getImpl(), web->getImpl());
    EXPECT_TRUE(static_cast<bool>(copy->getOnShouldStartLoading()));
    EXPECT_TRUE(static_cast<bool>(copy->getOnJSCallback()));
    scene->addChild(copy);
    copy->loadFile("page.html");
    // The copied decision refuses; the page stays empty.
    EXPECT_EQ(evaluate(copy, "document.title"), "");
    EXPECT_TRUE(log.empty());
}

TEST_F(WebViewTest, ClosingTheViewEndsItsWebProcess)
{
    const std::vector<int> before = webProcessChildren();
    WebView* web = makeWebView();
    web->loadHTMLString("<p>process</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    // The view's own process: one that was not there before (an earlier
    // view's may still be ending).
    std::vector<int> own;
    for (int pid : webProcessChildren())
        if (std::find(before.begin(), before.end(), pid) == before.end())
            own.push_back(pid);
    ASSERT_FALSE(own.empty());

    // Closed from inside its own report, as a script closing a notice page would.
    bool closed = false;
    web->setOnDidFinishLoading([&closed](WebView* sender, const std::string&) {
        sender->removeFromParent();
        closed = true;
    });
    web->loadFile("page.html");
    ASSERT_TRUE(waitFor([&] { return closed; }));
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Gone altogether: ended and reaped, not left as a zombie.
    EXPECT_TRUE(waitFor([&] { return std::all_of(own.begin(), own.end(), processGone); }));
}

// Pages of five sites (one loopback address each) one after another: the
// view keeps one web process for its pages (and at most one more the
// engine starts ahead for the next site); each earlier page's process ends
// when the navigation leaves it.
TEST_F(WebViewTest, OneWebProcessServesThePagesOfAViewWhateverTheSites)
{
    waitForEarlierProcessesToEnd();
    std::vector<std::unique_ptr<e2dtest::TestHttpServer>> sites;
    for (int host = 1; host <= 5; ++host) {
        sites.push_back(std::make_unique<e2dtest::TestHttpServer>(host));
        sites.back()->route("/", e2dtest::TestHttpServer::html(page("#ffff00", "site " + std::to_string(host))));
    }
    WebView* web = makeWebView();
    std::vector<int> afterTheSecond;
    std::size_t mostResident = 0;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::string url = sites[i]->url("/");
        web->loadURL(url);
        ASSERT_TRUE(waitForLog("finish " + url));
        EXPECT_TRUE(waitFor([] { return webProcessChildren().size() <= 2; }, 10.0))
            << webProcessChildren().size() << " web processes";
        std::size_t resident = 0;
        for (int pid : webProcessChildren())
            resident += residentBytes(pid);
        mostResident = std::max(mostResident, resident);
        if (i == 1)
            afterTheSecond = webProcessChildren();
    }
    EXPECT_EQ(evaluate(web, "document.title"), "site 5");
    // An earlier page's process may still be ending as the engine starts its
    // spare one: the count settles.
    EXPECT_TRUE(waitFor([] { return webProcessChildren().size() <= 2; }, 10.0))
        << webProcessChildren().size() << " web processes";
    EXPECT_TRUE(waitFor([&] { return std::all_of(afterTheSecond.begin(), afterTheSecond.end(), processGone); }, 10.0))
        << "the second site's process is still there";
    // One page process is about 150 MB, a spare one about 90 MB.
    EXPECT_LT(mostResident, std::size_t(450) << 20) << "web processes held " << (mostResident >> 20) << " MB";
}

// The memory limit comes from E2D_WEBVIEW_MEMORY_MB; a page that keeps
// allocating is stopped there, and its load is reported failed with a log
// line saying why.
TEST_F(WebViewTest, APageGrowingPastTheMemoryLimitIsStopped)
{
    struct Setting {
        const char* value;
        unsigned limit;
    };
    const Setting settings[] = {
        {"", 1024},     {"300", 300},   {"256", 256},    {"65536", 65536}, {"12", 1024},
        {"100", 1024},  {"255", 1024},  {"65537", 1024}, {"lots", 1024},   {"99999999", 1024},
        {" 300", 1024}, {"+300", 1024}, {"300 ", 1024},  {"0x200", 1024},  {" -18446744073709551316", 1024},
        {"0300", 300},  {"3e2", 1024},
    };
    for (const Setting& setting : settings) {
        ::setenv("E2D_WEBVIEW_MEMORY_MB", setting.value, 1);
        EXPECT_EQ(WebViewLinux::memoryLimitMB(), setting.limit) << "'" << setting.value << "'";
    }
    EXPECT_TRUE(logged("E2D_WEBVIEW_MEMORY_MB='12' is not a whole number of MB from 256 to 65536; 1024 is used"));
    EXPECT_TRUE(logged("E2D_WEBVIEW_MEMORY_MB='+300' is not a whole number of MB from 256 to 65536; 1024 is used"));

    waitForEarlierProcessesToEnd();
    ::setenv("E2D_WEBVIEW_MEMORY_MB", "256", 1);
    WebView* web = makeWebView();
    // 2 MB every 10 ms, up to 1 GB (so that a limit that does not hold
    // cannot take the machine's memory).
    web->loadHTMLString("<title>growing</title><script>var kept = [];"
                        "var timer = setInterval(function() {"
                        "  kept.push(new Float64Array(262144).fill(1));"
                        "  if (kept.length >= 500) clearInterval(timer);"
                        "}, 10);</script>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::string url = nativeOf(web)->getCurrentURL();
    EXPECT_EQ(nativeOf(web)->getMemoryLimitMB(), 256u);
    std::size_t mostResident = 0;
    const bool stopped = waitFor(
        [&] {
            for (int pid : webProcessChildren())
                mostResident = std::max(mostResident, residentBytes(pid));
            return logHas("fail " + url);
        },
        20.0);
    ASSERT_TRUE(stopped) << "a web process grew to " << (mostResident >> 20) << " MB and went on";
    EXPECT_EQ(log, (std::vector<std::string>{"finish " + url, "fail " + url}));
    // Whichever looks first: the web process at its own size, or its host
    // at the browser's processes together.
    EXPECT_TRUE(
        logged("was stopped: its web process passed the memory limit of 256 MB (E2D_WEBVIEW_MEMORY_MB)") ||
        logged("was stopped: its browser's processes passed the memory limit of 256 MB (E2D_WEBVIEW_MEMORY_MB)"));
    // Checked twice a second; the page adds 200 MB a second.
    EXPECT_LT(mostResident, std::size_t(256 + 400) << 20) << (mostResident >> 20) << " MB";
}

// A page stuck in a script that never returns (one the game runs, a getter
// the game reads, or the page's own) fails within the script time-out: its
// web process, still busy, is ended and the page reported failed with the
// reason. A load and a script after it work, in a fresh web process.
TEST_F(WebViewTest, ALoopingPageFailsWithinTheTimeOutAndTheNextLoadWorks)
{
    // Short, yet long enough for a fresh web process on a busy machine.
    WebViewLinux::setScriptTimeout(2.0);
    struct Case {
        const char* name;
        const char* page;   // the page's own script
        const char* script; // the game's, "" for none
        const char* why;
    };
    const Case cases[] = {
        {"the game's script", "", "while (true) {}",
         "its web process gave no answer within 2.0 s (a script that does not return)"},
        {"a getter the game reads", "Object.defineProperty(window, 'score', { get: function () { while (true) {} } });",
         "window.score", "its web process gave no answer within 2.0 s (a script that does not return)"},
        {"the page's own loop",
         "function spin() { setTimeout(function () { while (true) {} }, 100); return 'spinning'; }", "",
         "its web process gave no answer within 2.0 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waitForEarlierProcessesToEnd();
        log.clear();
        WebView* web = makeWebView();
        web->loadHTMLString(std::string("<title>loop</title><p>loop</p><script>") + c.page + "</script>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        const std::string url = nativeOf(web)->getCurrentURL();
        const std::vector<int> own = webProcessChildren();
        ASSERT_FALSE(own.empty());
        // The page's own loop starts once the game has seen the page run.
        if (!c.script[0]) {
            EXPECT_EQ(evaluate(web, "spin()"), "spinning");
        }
        log.clear();
        std::string answer;
        const auto started = std::chrono::steady_clock::now();
        if (c.script[0])
            web->evaluateJS(c.script,
                            [&](WebView*, bool ok, const std::string& text) { answer = ok ? text : "!" + text; });
        double worstFrame = 0.0;
        ASSERT_TRUE(waitFor([&] {
            const auto frame = std::chrono::steady_clock::now();
            runFrames(1);
            worstFrame =
                std::max(worstFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - frame).count());
            return logHas("fail " + url);
        }));
        // The time-out, a look a tenth of a second after it, and the
        // page's own loop starting up to a second of signs of life later.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        EXPECT_LT(worstFrame, 1.0) << "a frame took " << worstFrame * 1000 << " ms";
        EXPECT_TRUE(logged("the page '" + url + "' was stopped: " + c.why)) << c.why;
        if (c.script[0]) {
            EXPECT_TRUE(waitFor([&] { return !answer.empty(); }));
            EXPECT_EQ(answer, "!no answer within the time allowed");
        }
        // The looping process is gone; the next page gets one of its own.
        EXPECT_TRUE(waitFor([&] { return std::all_of(own.begin(), own.end(), processGone); }, 10.0));
        log.clear();
        web->loadHTMLString("<title>after</title><p>after</p>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        EXPECT_EQ(evaluate(web, "document.title + ' ' + (6 * 7)"), "after 42");
        closeView(web);
    }

    // A page that loops as it loads never finishes; it fails as well. Its
    // web process has answered before (a fresh one's first answer may take
    // as long as a process's start).
    log.clear();
    WebView* web = makeWebView();
    web->loadHTMLString("<title>before</title><p>before</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(evaluate(web, "document.title"), "before");
    log.clear();
    web->loadHTMLString("<title>stuck</title><script>while (true) {}</script>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().rfind("fail file://", 0), 0u) << log.front();
    EXPECT_TRUE(logged("' was stopped: its web process gave no answer within 2.0 s"));
    log.clear();
    web->loadHTMLString("<title>after</title><p>after</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
    EXPECT_EQ(evaluate(web, "document.title"), "after");
}

// A host that fails in any way: it cannot be run, it ends at once, it
// breaks the protocol, it never says it started, it stops answering, it is
// killed, it grows past the memory limit. Stand-ins (shell scripts) play
// the hosts that misbehave; the real one is killed or stopped. Each time the
// page fails with the reason in one log line, a script waiting answers not
// ok, the view shows nothing, the frame loop keeps its pace, and the next
// load starts the real host again and shows its page.
TEST_F(WebViewTest, AHostThatFailsFailsItsPageAndTheNextLoadStartsAnother)
{
    // The host's first words: a Hello saying the engine runs.
    const std::string hello = "printf '\\145\\0\\0\\0\\14\\0\\0\\0\\1\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0' >&3\n";
    const auto standIn = [&](const std::string& name, const std::string& body, mode_t mode = 0755) {
        tree.write(name, "#!/bin/sh\n" + body);
        ::chmod(tree.path(name).c_str(), mode);
        return tree.path(name);
    };
    struct Case {
        const char* name;
        std::string program;                 // empty: the real host
        std::function<void(int host)> upset; // done to the real host once its page shows
        std::string why;                     // in the log line
        double startSeconds = 1.0;
        double answerSeconds = 1.0;
        const char* memoryMB = nullptr;
    };
    const std::string missing = tree.path("no-such-folder/e2d-webview-host");
    const std::string unrunnable = standIn("not-executable", "exit 0\n", 0644);
    const Case cases[] = {
        {"no program", missing, nullptr, "'" + missing + "' cannot start: No such file or directory"},
        {"a program that cannot run", unrunnable, nullptr, "'" + unrunnable + "' cannot start: Permission denied"},
        {"ends at once", standIn("ends", "exit 3\n"), nullptr,
         "the web view's host ended unexpectedly (exited with status 3)"},
        {"writes what is no message", standIn("garbage", "printf 'garbage!' >&3\nexec sleep 60\n"), nullptr,
         "the web view's host sent what breaks the protocol: a message of unknown kind 1651663207"},
        {"a message past its bound",
         standIn("past", hello + "printf '\\147\\0\\0\\0\\210\\23\\0\\0' >&3\nexec sleep 60\n"), nullptr,
         "the web view's host sent what breaks the protocol: a Log message of 5000 bytes, more than its bound of "
         "4100"},
        {"never says it started", standIn("mute", "exec sleep 60\n"), nullptr,
         "the web view's host gave no sign of life within 1.0 s of its start"},
        // An answer's time-out longer than the pings' period (a second):
        // no ping is sent while one is out, so the one out runs out.
        {"stops answering", standIn("silent", hello + "exec sleep 60\n"), nullptr,
         "the web view's host gave no answer within 3.0 s", 1.0, 3.0},
        {"grows past the memory limit",
         standIn("grows", hello + "x=$(head -c 400000000 /dev/zero | tr '\\0' x)\nexec sleep 60\n"), nullptr,
         "the web view's host passed the memory limit of 256 MB (E2D_WEBVIEW_MEMORY_MB)", 60.0, 60.0, "256"},
        {"the real host killed", "", [](int host) { ::kill(host, SIGKILL); },
         "the web view's host ended unexpectedly (was killed by signal 9)", 60.0, 10.0},
        {"the real host stopped", "",
         [](int host) {
             WebViewLinux::setHostTimeouts(60.0, 1.0);
             ::kill(host, SIGSTOP);
         },
         "the web view's host gave no answer within 1.0 s", 60.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waitForEarlierProcessesToEnd();
        WebViewLinux::setHostProgram(c.program);
        WebViewLinux::setHostTimeouts(c.startSeconds, c.answerSeconds);
        if (c.memoryMB)
            ::setenv("E2D_WEBVIEW_MEMORY_MB", c.memoryMB, 1);
        log.clear();
        std::size_t from = engineLogSize();
        WebView* web = makeWebView();
        web->loadHTMLString(page("#ff0000", "hosted"));
        std::string url;
        if (c.upset) {
            ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
            ASSERT_TRUE(waitForColour(100, 40, kRed));
            url = nativeOf(web)->getCurrentURL();
            log.clear();
            from = engineLogSize();
            c.upset(nativeOf(web)->hostPid());
        }
        std::string answer;
        web->evaluateJS("6 * 7", [&](WebView*, bool ok, const std::string& text) { answer = ok ? text : "!" + text; });
        double worstFrame = 0.0;
        ASSERT_TRUE(waitFor(
            [&] {
                const auto frame = std::chrono::steady_clock::now();
                runFrames(1);
                worstFrame = std::max(worstFrame,
                                      std::chrono::duration<double>(std::chrono::steady_clock::now() - frame).count());
                return !log.empty() && !answer.empty();
            },
            60.0));
        ASSERT_EQ(log.size(), 1u) << log.back();
        EXPECT_EQ(log.front().rfind("fail ", 0), 0u) << log.front();
        if (!url.empty()) {
            EXPECT_EQ(log.front(), "fail " + url);
        }
        const std::vector<std::string> lines = linesWith(c.why, from);
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(linesWith("WebViewLinux", from));
        EXPECT_EQ(answer.rfind("!", 0), 0u) << answer;
        EXPECT_LT(worstFrame, 1.0) << "a frame took " << worstFrame * 1000 << " ms";
        // Nothing shown once the host is gone.
        runFrames(1);
        EXPECT_EQ(colourAt(100, 40), kBlack);
        EXPECT_FALSE(web->canGoBack());

        WebViewLinux::setHostProgram("");
        WebViewLinux::setHostTimeouts(0.0, 0.0);
        ::unsetenv("E2D_WEBVIEW_MEMORY_MB");
        log.clear();
        web->loadHTMLString(page("#0000ff", "back"));
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        EXPECT_EQ(evaluate(web, "document.title"), "back");
        EXPECT_TRUE(waitForColour(100, 40, kBlue));
        closeView(web);
    }
}

// A script sent while the view's web process is still starting (slow on a
// busy machine; here held back until well past the script's time-out)
// answers once the process runs: its time counts from then. The time-out is
// generous: beside `stress-ng --cpu 16` on eight cores the answer came up
// to 6 s after the held process went on, most of it the process starting.
TEST_F(WebViewTest, AScriptWaitsForItsPagesWebProcessToStart)
{
    waitForEarlierProcessesToEnd();
    constexpr double kTimeout = 6.0;
    WebViewLinux::setScriptTimeout(kTimeout);
    struct Case {
        const char* name;
        bool loadFirst;
    };
    for (const Case& c : {Case{"no page yet", false}, Case{"a page loading", true}}) {
        SCOPED_TRACE(c.name);
        const std::vector<int> before = webProcessChildren();
        WebView* web = makeWebView();
        if (c.loadFirst)
            web->loadHTMLString("<title>held</title>");
        std::string result;
        web->evaluateJS("6 * 7", [&](WebView*, bool ok, const std::string& text) { result = ok ? text : "!" + text; });
        const auto sent = std::chrono::steady_clock::now();
        // The process is launched by the first call; it is stopped long
        // before it can name itself to the view's host.
        int held = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!held && std::chrono::steady_clock::now() < deadline) {
            for (int pid : webProcessChildren())
                if (std::find(before.begin(), before.end(), pid) == before.end())
                    held = pid;
            if (!held)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(held, 0) << "no web process was started";
        ASSERT_EQ(::kill(held, SIGSTOP), 0);
        // Held past the time the script would have had, counted from its
        // sending; frames run meanwhile, as a game's do.
        const auto heldUntil = sent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(kTimeout + 3.0));
        waitFor([&] { return std::chrono::steady_clock::now() > heldUntil; }, kTimeout + 10.0);
        ::kill(held, SIGCONT);
        EXPECT_TRUE(waitFor([&] { return !result.empty(); }, 60.0));
        EXPECT_EQ(result, "42");
        closeView(web);
    }
}

// A web process that dies leaves a failed page, reported with a log line;
// the next load starts another process and shows its page.
TEST_F(WebViewTest, AWebProcessThatDiesFailsItsPageAndTheNextLoadStartsAnother)
{
    waitForEarlierProcessesToEnd();
    const std::vector<int> before = webProcessChildren();
    WebView* web = makeWebView();
    web->loadFile("page.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
    std::vector<int> own;
    for (int pid : webProcessChildren())
        if (std::find(before.begin(), before.end(), pid) == before.end())
            own.push_back(pid);
    ASSERT_FALSE(own.empty());
    log.clear();
    for (int pid : own)
        ::kill(pid, SIGKILL);
    ASSERT_TRUE(waitForLog("fail " + fileURL("page.html")));
    EXPECT_TRUE(logged("the page '" + fileURL("page.html") + "' failed: its web process ended unexpectedly"));
    EXPECT_EQ(log, std::vector<std::string>{"fail " + fileURL("page.html")});

    web->loadFile("next.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("next.html")));
    EXPECT_EQ(evaluate(web, "document.title"), "next");
    EXPECT_TRUE(waitForColour(100, 40, kBlue));
}

// Loads the engine or this port refuses (a blocked port, a file outside the
// resources, a resource name that is not there or refused), asked for by the
// program or by a page itself, report a failure with the URL or name given,
// and never a finish; a refused resource name is logged once, with the
// reason. (A page's own navigation to a blocked port is not made at all.)
TEST_F(WebViewTest, RefusedLoadsReportAFailureAndNeverAFinish)
{
    ASSERT_EQ(::symlink("/etc/hostname", tree.path("outside.html").c_str()), 0);
    // A page that goes elsewhere once it is shown.
    tree.write("goes-outside.html", "<html><head><title>going</title></head><body onload=\"setTimeout(function() {"
                                    " location.href = 'file:///etc/hostname'; }, 50)\"></body></html>");
    WebView* web = makeWebView();
    struct Case {
        const char* name;
        std::function<void()> load;
        std::vector<std::string> reported;
        const char* why;   // in the engine log
        const char* title; // of the page shown after it ("": no page)
    };
    const std::string goingOutside = fileURL("goes-outside.html");
    const Case cases[] = {
        {"a file URL outside",
         [&] { web->loadURL("file:///etc/hostname"); },
         {"fail file:///etc/hostname"},
         "files are reached only inside the resource search paths",
         "page"},
        {"a page going outside",
         [&] { web->loadFile("goes-outside.html"); },
         {"finish " + goingOutside, "fail file:///etc/hostname"},
         "a navigation to 'file:///etc/hostname' is refused",
         "going"},
        {"a name not there",
         [&] { web->loadFile("missing.html"); },
         {"fail missing.html"},
         "file 'missing.html' is not loaded: no such file among the resources",
         "page"},
        {"a name with ..",
         [&] { web->loadFile("../page.html"); },
         {"fail ../page.html"},
         "refusing file name '../page.html': it climbs out of its folder with \"..\"",
         "page"},
        {"an absolute name",
         [&] { web->loadFile("/etc/hostname"); },
         {"fail /etc/hostname"},
         "refusing file name '/etc/hostname': it is absolute",
         "page"},
        {"a link out of the resources",
         [&] { web->loadFile("outside.html"); },
         {"fail " + tree.path("outside.html")},
         "outside the resources",
         "page"},
        {"port 1", [&] { web->loadURL("http://127.0.0.1:1/"); }, {"fail http://127.0.0.1:1/"}, "port 1 is blocked", ""},
        {"port 6000",
         [&] { web->loadURL("http://127.0.0.1:6000/x"); },
         {"fail http://127.0.0.1:6000/x"},
         "port 6000 is blocked",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web->loadFile("page.html");
        ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
        log.clear();
        const std::size_t linesBefore = engineLogSize();
        c.load();
        ASSERT_TRUE(waitForLog(c.reported.back()));
        runFrames(10);
        EXPECT_EQ(log, c.reported) << "no finish";
        // One line says why, and no other line names the load.
        const std::string named = c.reported.back().substr(5);
        const std::vector<std::string> lines = linesWith(named, linesBefore);
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines.front().find(c.why), std::string::npos) << lines.front();
        if (c.title[0]) {
            EXPECT_EQ(evaluate(web, "document.title"), c.title);
        }
    }
    // Inside the resources a file URL loads.
    log.clear();
    web->loadURL(fileURL("next.html"));
    ASSERT_TRUE(waitForLog("finish " + fileURL("next.html")));
}

// What a page asks for besides itself (scripts, images, styles) comes from
// files inside the resources only: one outside fails as a missing file does,
// so its bytes never reach the page and neither does whether it exists.
// Pages from a file and from a string (whose base is the resource root)
// alike.
TEST_F(WebViewTest, APageReachesNoFileOutsideTheResources)
{
    test::TempTree outside;
    for (test::TempTree* folder : {&tree, &outside}) {
        const std::string name = folder == &tree ? "inside" : "outside";
        folder->write(name + ".js", "window." + name + "Ran = true;");
        folder->write(name + ".svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                                     "<rect width='4' height='4' fill='red'/></svg>");
        folder->write(name + ".css", "body { color: rgb(1, 2, 3); }");
    }
    // A link inside the resources that leads out of them is outside.
    ASSERT_EQ(::symlink(outside.path("outside.js").c_str(), tree.path("linked.js").c_str()), 0);
    const std::string in = WebViewLinux::fileURLForPath(tree.root());
    const std::string out = WebViewLinux::fileURLForPath(outside.root());
    struct Request {
        const char* element;
        std::string url;
        const char* expected;
    };
    const std::vector<Request> requests = {
        {"script", in + "inside.js", "load"},       {"script", out + "outside.js", "error"},
        {"script", in + "linked.js", "error"},      {"script", "file:///etc/passwd", "error"},
        {"script", "file:///etc/no-such", "error"}, {"img", in + "inside.svg", "load"},
        {"img", out + "outside.svg", "error"},      {"img", "file:///etc/passwd", "error"},
        {"link", in + "inside.css", "load"},        {"link", out + "outside.css", "error"},
    };
    std::string html = "<html><head><script>var results = [];</script>";
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        const std::string events = " onload=\"results[" + std::to_string(i) + "] = 'load'\" onerror=\"results[" +
                                   std::to_string(i) + "] = 'error'\"";
        if (std::string(r.element) == "link")
            html += "<link rel='stylesheet' href='" + r.url + "'" + events + ">";
        else if (std::string(r.element) == "img")
            html += "<img src='" + r.url + "'" + events + ">";
        else
            html += "<script src='" + r.url + "'" + events + "></script>";
    }
    html += "</head><body></body></html>";
    tree.write("requests.html", html);

    WebView* web = makeWebView();
    for (const bool fromString : {false, true}) {
        SCOPED_TRACE(fromString ? "a string" : "a file");
        log.clear();
        if (fromString)
            web->loadHTMLString(html);
        else
            web->loadFile("requests.html");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        const std::string all =
            "results.filter(function(r) { return r; }).length == " + std::to_string(requests.size());
        ASSERT_TRUE(waitFor([&] { return evaluate(web, all) == "true"; }));
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(evaluate(web, "results[" + std::to_string(i) + "]"), requests[i].expected)
                << requests[i].element << " " << requests[i].url;
        EXPECT_EQ(evaluate(web, "String(window.insideRan) + ' ' + String(window.outsideRan)"), "true undefined");
    }
}

// A query or a fragment is no part of the file a URL names: links inside
// the resources that carry one load, asked for by the program or followed
// by a page, and one outside stays refused.
TEST_F(WebViewTest, QueriesAndFragmentsDoNotChangeWhichFileIsReached)
{
    WebView* web = makeWebView();
    struct Case {
        const char* name;
        std::string target;
        bool byThePage;
        bool loads;
    };
    const Case cases[] = {
        {"a query", fileURL("next.html") + "?x=1", false, true},
        {"a fragment", fileURL("next.html") + "#section2", false, true},
        {"a query and a fragment", fileURL("next.html") + "?x=1#top", false, true},
        {"a page's link with a query", "next.html?x=1", true, true},
        {"a page's link with a fragment", "next.html#section2", true, true},
        {"outside with a query", "file:///etc/hostname?page.html", false, false},
        {"outside with a fragment", "file:///etc/hostname#page.html", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web->loadFile("page.html");
        ASSERT_TRUE(waitForLog("finish " + fileURL("page.html")));
        log.clear();
        if (c.byThePage)
            web->evaluateJS("location.href = '" + c.target + "'");
        else
            web->loadURL(c.target);
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        runFrames(5);
        if (c.loads) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log.front().rfind("finish " + fileURL("next.html"), 0), 0u) << log.front();
            EXPECT_EQ(evaluate(web, "document.title"), "next");
        } else {
            EXPECT_EQ(log, std::vector<std::string>{"fail " + c.target});
            EXPECT_EQ(evaluate(web, "document.title"), "page");
        }
    }
}

// A bridge call longer than the URL bound never reaches the callback; at
// most kMaxWaitingBridgeCalls wait for the next frame, in order, and the
// rest of a burst is dropped with a log line.
TEST_F(WebViewTest, BridgeCallsAreBoundedInLengthAndInNumberWaiting)
{
    // Making and handing over the 16 MB call keeps a busy machine's page
    // process from answering for seconds: it gets that time rather than
    // ending the page.
    WebViewLinux::setScriptTimeout(600.0);
    WebView* web = makeWebView();
    web->setJavascriptInterfaceScheme("game");
    web->loadHTMLString("<p>bridge</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    // Each call from a frame of its own, as pages make them so that none
    // replaces the one before.
    web->evaluateJS("window.call = function(url) {"
                    "  var frame = document.createElement('iframe');"
                    "  frame.src = url;"
                    "  document.body.appendChild(frame);"
                    "}; 0");
    log.clear();
    web->evaluateJS("call('game://long?' + 'a'.repeat(16 * 1024 * 1024)); call('game://after')");
    ASSERT_TRUE(waitForLog("js game://after"));
    EXPECT_EQ(log, std::vector<std::string>{"js game://after"});
    EXPECT_TRUE(logged("a navigation to a URL of 16777228 bytes is refused (at most 8192)"));

    // A burst of 1,000 calls arriving while the program is busy for a moment.
    log.clear();
    web->evaluateJS("for (var i = 0; i < 1000; i++) call('game://call?' + i + '&' + 'b'.repeat(1000))");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(waitFor([&] { return logged("bridge calls dropped: 64 were already waiting for the frame"); }));
    runFrames(5);
    EXPECT_LE(nativeOf(web)->mostWaitingBridgeCalls(), WebViewLinux::kMaxWaitingBridgeCalls);
    ASSERT_FALSE(log.empty());
    EXPECT_LT(log.size(), 1000u);
    // The calls that came through are the burst's, in order.
    int previous = -1;
    for (const std::string& entry : log) {
        const std::string prefix = "js game://call?";
        ASSERT_EQ(entry.rfind(prefix, 0), 0u) << entry.substr(0, 40);
        const int number = std::atoi(entry.c_str() + prefix.size());
        EXPECT_GT(number, previous);
        previous = number;
    }
}

// Pages that navigate frames without end: bridge calls with over-long URLs,
// or frames of about:blank made and dropped. The browser engine keeps what
// it asked the program about each one until the page's web process ends,
// so such a page is stopped (its load fails, one log line says why): the
// program's memory stays flat and its frames keep their pace. The next load
// starts a fresh process, and bridge calls reach the callback again.
// The budgets' clock stands still: a busy machine makes fewer navigations a
// second, which the rates would forgive, but the page still passes the
// burst; the wait lasts as long as the engine keeps asking.
TEST_F(WebViewTest, APageFloodingNavigationsIsStoppedAndTheProgramStaysFlat)
{
    WebViewLinux::setBudgetClock(WebHostBudgetClock::Still);
    struct Flood {
        const char* name;
        const char* target;
    };
    const Flood floods[] = {
        {"64 KB bridge calls", "'game://call?' + (n++) + 'c'.repeat(65536)"},
        {"about:blank frames", "'about:blank'"},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.name);
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        web->setJavascriptInterfaceScheme("game");
        // 50 frames made and dropped every 5 ms for as long as the page runs.
        web->loadHTMLString(std::string("<title>flood</title><body><script>var n = 0;"
                                        "setInterval(function() { for (var i = 0; i < 50; i++) {"
                                        "  var frame = document.createElement('iframe');"
                                        "  frame.src = ") +
                            flood.target +
                            ";"
                            "  document.body.appendChild(frame); frame.remove();"
                            "} }, 5);</script></body>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        // Named by its finish: the page may already be stopped (and its URL
        // gone with its process) within the same frame.
        ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        const std::string url = log.front().substr(7);
        const std::size_t before = ownResidentBytes();
        std::size_t most = before;
        double worstFrame = 0.0;
        // Until the page is stopped (in well under a second on an idle
        // machine), for as long as the engine keeps asking about navigations.
        const WebViewLinux* native = nativeOf(web);
        EXPECT_TRUE(waitWhileProgressing(
            [&] {
                const auto start = std::chrono::steady_clock::now();
                runFrames(1);
                worstFrame = std::max(worstFrame,
                                      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                most = std::max(most, ownResidentBytes());
                return logHas("fail " + url);
            },
            [native] { return native->navigationsAsked(); }))
            << native->navigationsAsked() << " navigations asked";
        EXPECT_LE(native->navigationsAsked(), 1100u) << "stopped by the burst of 1,024";
        // What the stopped page leaves behind goes with it.
        for (int i = 0; i < 100; ++i) {
            runFrames(1);
            most = std::max(most, ownResidentBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LT(most - before, std::size_t(64) << 20) << ((most - before) >> 20) << " MB more";
        // Generous: a busy machine and the sanitizers' run-time.
        EXPECT_LT(worstFrame, 1.0) << "a frame took " << worstFrame * 1000 << " ms";
        EXPECT_EQ(log, (std::vector<std::string>{"finish " + url, "fail " + url}));
        EXPECT_TRUE(logged("the page '" + url + "' was stopped: its navigations passed their budget"));

        log.clear();
        web->loadHTMLString("<title>calm</title><a id='go' href='game://after'>go</a>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        web->evaluateJS("document.getElementById('go').click()");
        ASSERT_TRUE(waitForLog("js game://after"));
        EXPECT_EQ(evaluate(web, "document.title"), "calm");
        web->removeFromParent();
        log.clear();
    }
}

// A bridge call of 64 MB: the engine copies it into the view's host before
// the host is asked about it, so the page is stopped (which lets the copies
// go) with a log line, or, when the copying holds the host past its answer
// time-out (a busy machine), the host is ended. Either way the page fails,
// the call never reaches the callback and the game's memory stays flat.
TEST_F(WebViewTest, AHugeBridgeURLStopsItsPageAndNeverReachesTheGame)
{
    waitForEarlierProcessesToEnd();
    // Making and handing over 64 MB keeps the page's process busy for
    // seconds: the script gets that time rather than ending the page.
    WebViewLinux::setScriptTimeout(600.0);
    WebView* web = makeWebView();
    web->setJavascriptInterfaceScheme("game");
    web->loadHTMLString("<p>huge</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::string url = nativeOf(web)->getCurrentURL();
    const std::size_t before = ownResidentBytes();
    std::size_t most = before;
    log.clear();
    const std::size_t from = engineLogSize();
    web->evaluateJS("var frame = document.createElement('iframe');"
                    "frame.src = 'game://huge?' + 'h'.repeat(64 * 1024 * 1024);"
                    "document.body.appendChild(frame); 0");
    // Making and sending 64 MB is the engine's work, as slow as the machine
    // lets it be.
    ASSERT_TRUE(waitFor(
        [&] {
            most = std::max(most, ownResidentBytes());
            return logHas("fail " + url);
        },
        600.0));
    const std::vector<std::string> stopped = linesWith("the page '" + url + "' was stopped", from);
    const std::vector<std::string> ended = linesWith("the page '" + url + "' failed: the web view's host", from);
    ASSERT_EQ(stopped.size() + ended.size(), 1u) << ::testing::PrintToString(linesWith("WebViewLinux", from));
    if (!stopped.empty()) {
        EXPECT_NE(stopped[0].find("its navigations passed their budget (more than 24 MiB of URLs at once or 256 KiB "
                                  "a second)"),
                  std::string::npos)
            << stopped[0];
    }
    runFrames(30);
    EXPECT_EQ(log, std::vector<std::string>{"fail " + url});
    EXPECT_LT(most - before, std::size_t(32) << 20) << ((most - before) >> 20) << " MB more";
}

// A bridge call from a frame that stays (the page's main frame) leaves
// nothing behind in the program; one from a frame made and dropped leaves
// what the engine keeps for that frame until the page's web process ends.
// Only the dropped frames count towards the process's life: a page calling
// the bridge from its main frame past the 8,192 that once ended it keeps
// working, every call delivered in order, while a page dropping frames is
// still stopped. The budgets' clock moves a second for every navigation, as
// for a page going slowly for hours.
TEST_F(WebViewTest, OnlyDroppedFramesCountTowardsAWebProcesssLife)
{
    WebViewLinux::setBudgetClock(WebHostBudgetClock::SecondPerReading);
    const std::string page = "<p>bridge</p><script>window.n = 0; window.call = function (kind) {"
                             "  var url = 'game://call?' + (n++);"
                             "  if (kind === 'main') { location.href = url; return; }"
                             "  var frame = document.createElement('iframe');"
                             "  frame.src = url; document.body.appendChild(frame); frame.remove();"
                             "};</script>";
    {
        SCOPED_TRACE("the main frame");
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        web->setJavascriptInterfaceScheme("game");
        web->loadHTMLString(page);
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        log.clear();
        runFrames(10);
        const std::size_t before = ownResidentBytes();
        constexpr std::size_t kCalls = WebNavigationBudget::kDroppedFramesPerProcess + 200;
        for (std::size_t sent = 1; sent <= kCalls; ++sent) {
            web->evaluateJS("call('main'); 0");
            ASSERT_TRUE(waitFor([&] { return log.size() >= sent; })) << "call " << sent << ": " << log.back();
            ASSERT_EQ(log.back(), "js game://call?" + std::to_string(sent - 1));
        }
        runFrames(10);
        EXPECT_EQ(log.size(), kCalls) << "no failure, no load";
        EXPECT_LT(ownResidentBytes(), before + (std::size_t(16) << 20)) << "nothing left behind";
        web->removeFromParent();
        log.clear();
    }
    {
        SCOPED_TRACE("frames made and dropped");
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        web->setJavascriptInterfaceScheme("game");
        web->loadHTMLString(page);
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        const std::string url = nativeOf(web)->getCurrentURL();
        log.clear();
        const WebViewLinux* native = nativeOf(web);
        const std::size_t asked = native->navigationsAsked();
        // A batch of 50 at a time, the next once the last has run.
        bool batchRan = true;
        ASSERT_TRUE(waitWhileProgressing(
            [&] {
                if (batchRan && !logHas("fail " + url)) {
                    batchRan = false;
                    web->evaluateJS("for (var i = 0; i < 50; i++) call('dropped'); 0",
                                    [&batchRan](WebView*, bool, const std::string&) { batchRan = true; });
                }
                return logHas("fail " + url);
            },
            [native] { return native->navigationsAsked(); }));
        EXPECT_TRUE(logged("the page '" + url +
                           "' was stopped: its navigations passed their budget (more than 8,192 frames made and "
                           "dropped in one web process's life)"));
        EXPECT_LE(native->navigationsAsked() - asked, 8192u + 1024u) << "bounded as before";
        web->removeFromParent();
        log.clear();
    }
}

// A page that hands the program too much text (a dialog past 64 KiB,
// dialogs or titles in a loop, a script result past its bound) is
// stopped: its load fails, one line says why, and the next load starts a
// fresh web process.
TEST_F(WebViewTest, APageHandingOverTooMuchTextIsStopped)
{
    struct Case {
        const char* name;
        std::string script;
        std::string reason;
        bool again = false;
    };
    const Case cases[] = {
        {"a huge alert", "alert('a'.repeat(1 << 20))",
         "its dialogs passed their budget (a dialog's text of more than 64 KiB)"},
        {"a huge confirm", "confirm('c'.repeat(1 << 20))",
         "its dialogs passed their budget (a dialog's text of more than 64 KiB)"},
        {"a prompt with a huge answer", "prompt('?', 'p'.repeat(1 << 20))",
         "its dialogs passed their budget (a dialog's text of more than 64 KiB)"},
        {"alerts without end", "for (var i = 0; i < 100; i++) alert('again ' + i)",
         "its dialogs passed their budget (more than 16 dialogs at once or 2 a second)"},
        // Kept in the page's web process, as a title is set.
        {"a huge title", "document.title = 't'.repeat(5 << 20); 0",
         "its titles passed their budget (a title of more than 64 KiB)"},
        {"a huge title element's text", "document.querySelector('title').textContent = 'e'.repeat(1 << 20); 0",
         "its titles passed their budget (a title of more than 64 KiB)"},
        {"a huge text added to the title",
         "document.querySelector('title').firstChild.appendData('a'.repeat(1 << 20)); 0",
         "its titles passed their budget (a title of more than 64 KiB)"},
        {"a huge history URL", "history.pushState(null, '', '#' + 'u'.repeat(8200)); 0",
         "its navigations passed their budget (history.pushState with a URL of"},
        {"a huge history URL in place", "history.replaceState(null, '', '?' + 'q'.repeat(1 << 20)); 0",
         "its navigations passed their budget (history.replaceState with a URL of"},
        // Sent again every frame until the page is stopped: as fast as its
        // web process runs scripts, however busy the machine.
        {"titles without end", "document.title = 'title ' + (window.t = (window.t || 0) + 1); 0",
         "its titles passed their budget (more than 64 titles at once or 16 a second)", true},
    };
    // One view: each stopped page's web process ends, and the next load
    // starts a fresh one.
    WebView* web = makeWebView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        web->loadHTMLString("<title>text</title><p>text</p>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        EXPECT_EQ(evaluate(web, "document.title"), "text");
        const std::string url = nativeOf(web)->getCurrentURL();
        const std::size_t from = engineLogSize();
        log.clear();
        web->evaluateJS(c.script);
        ASSERT_TRUE(waitFor([&] {
            for (int i = 0; c.again && i < 20; ++i)
                web->evaluateJS(c.script);
            return logHas("fail " + url);
        }));
        EXPECT_EQ(linesWith("the page '" + url + "' was stopped: " + c.reason, from).size(), 1u);
        // No line holds the page's text whole.
        for (const std::string& line : linesWith("", from))
            EXPECT_LT(line.size(), 2048u) << line.substr(0, 200);
    }
}

// A dialog too long for the program never leaves its page's web process:
// the request guard there keeps it and the page is stopped, so the
// program's memory does not see the text; its replies stay as the engine
// gives them to a short dialog.
TEST_F(WebViewTest, ADialogTooLongStaysInItsPagesProcess)
{
    // Making and weighing 64 MB is the page's work, as slow as the machine
    // makes it.
    WebViewLinux::setScriptTimeout(600.0);
    waitForEarlierProcessesToEnd();
    WebView* web = makeWebView();
    web->loadHTMLString("<p>dialogs</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::string url = nativeOf(web)->getCurrentURL();
    // Made before the reading starts: the page's own copies are not ours.
    web->evaluateJS("window.big = 'd'.repeat(64 << 20); 0");
    EXPECT_EQ(evaluate(web, "String(big.length)"), "67108864");
    const std::size_t before = ownResidentBytes();
    std::size_t most = before;
    log.clear();
    web->evaluateJS("alert(big)");
    ASSERT_TRUE(waitFor([&] {
        most = std::max(most, ownResidentBytes());
        return logHas("fail " + url);
    }));
    EXPECT_TRUE(logged("the page '" + url + "' was stopped: its dialogs passed their budget"));
    EXPECT_LT(most - before, std::size_t(32) << 20) << ((most - before) >> 20) << " MB more";
}

// A page's dialogs are logged with their control bytes escaped (a newline
// cannot start a line of its own) and their text cut past 256 bytes, and are
// answered as closed: a confirm with no, a prompt with nothing.
TEST_F(WebViewTest, DialogsAreLoggedEscapedAndCutAndAnsweredAsClosed)
{
    WebView* web = makeWebView();
    web->loadHTMLString("<p>dialogs</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    const std::size_t from = engineLogSize();
    EXPECT_EQ(evaluate(web, "alert('one\\nWebViewLinux: forged\\u001b[31m'); 'shown'"), "shown");
    EXPECT_EQ(linesWith("page alert: one\\nWebViewLinux: forged\\x1b[31m", from).size(), 1u);
    EXPECT_TRUE(linesWith("forged", from).size() == 1u) << "the newline started no line of its own";
    EXPECT_EQ(evaluate(web, "alert('x'.repeat(10000)); 'long'"), "long");
    const std::vector<std::string> cut = linesWith("page alert: xxxx", from);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NE(cut[0].find("... (10000 bytes)"), std::string::npos) << cut[0].substr(0, 80);
    EXPECT_LT(cut[0].size(), 400u);
    EXPECT_EQ(evaluate(web, "String(confirm('sure?'))"), "false");
    EXPECT_EQ(evaluate(web, "String(prompt('name?', 'default'))"), "null");
    EXPECT_EQ(linesWith("page confirm: sure?", from).size(), 1u);
    EXPECT_EQ(linesWith("page prompt: name?", from).size(), 1u);
}

// A script runs and is weighed in its page's web process: a result past
// kMaxScriptResultCharacters, or one that cannot become text, answers not
// ok with the reason, and nothing of it reaches the program; the page goes
// on. A result within the bound arrives whole.
TEST_F(WebViewTest, AScriptResultPastItsBoundAnswersNotOkAndNeverLeavesItsPage)
{
    waitForEarlierProcessesToEnd();
    WebView* web = makeWebView();
    web->loadHTMLString("<p>results</p>");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(evaluate(web, "'w'.repeat(1024 * 1024).length"), "1048576");
    EXPECT_EQ(evaluate(web, "'w'.repeat(1024 * 1024)").size(), std::size_t(1) << 20);
    // An array turns into its text as it always did.
    EXPECT_EQ(evaluate(web, "[1, 2, 3]"), "1,2,3");
    EXPECT_EQ(evaluate(web, "'\\u00e9\\ud83d\\ude00'"), "\u00e9\U0001F600");
    // Made before the reading starts: the page's own copies are not ours.
    // Making and converting hundreds of MB is the page's work, as slow as a
    // busy machine makes it: the scripts below have all the time they need.
    constexpr double kPagesTime = 600.0;
    WebViewLinux::setScriptTimeout(kPagesTime);
    EXPECT_EQ(evaluate(web,
                       "window.big = 'r'.repeat(512 << 20); window.bytes = new Uint8Array(8 << 20); "
                       "String(big.length)",
                       kPagesTime),
              "536870912");
    log.clear();
    const std::size_t before = ownResidentBytes();
    std::size_t most = before;
    const struct {
        const char* script;
        const char* answer;
    } cases[] = {
        {"'w'.repeat(1024 * 1024 + 1)", "!a result of 1048577 characters, more than 1048576"},
        {"big", "!a result of 536870912 characters, more than 1048576"},
        {"bytes", "!a result of 16777215 characters, more than 1048576"},
        {"Symbol('no text')", "!the result cannot become text"},
        {"({ toString: function () { throw new Error('no text either'); } })", "!the result cannot become text"},
    };
    for (const auto& c : cases) {
        std::string result;
        bool done = false;
        web->evaluateJS(c.script, [&](WebView*, bool ok, const std::string& text) {
            result = ok ? text : "!" + text;
            done = true;
        });
        EXPECT_TRUE(waitFor(
            [&] {
                most = std::max(most, ownResidentBytes());
                return done;
            },
            kPagesTime))
            << c.script;
        EXPECT_EQ(result, c.answer) << c.script;
    }
    EXPECT_LT(most - before, std::size_t(64) << 20) << ((most - before) >> 20) << " MB more";
    // The page goes on, unstopped.
    EXPECT_EQ(evaluate(web, "String(6 * 7)"), "42");
    runFrames(10);
    EXPECT_TRUE(log.empty()) << log.front();
}

// What a page sets in place, a title or a session history URL, is weighed
// where it is set: a 256 MiB title or a 30 M character history URL never
// reaches the program, whose memory stays flat, and the page is stopped. A
// URL within the bound changes the page's URL as it always did.
TEST_F(WebViewTest, TextAPageSetsInPlaceIsWeighedInItsProcess)
{
    // Making hundreds of MB is the page's work, as slow as the machine makes
    // it: the scripts get that time rather than ending their page.
    WebViewLinux::setScriptTimeout(600.0);
    const struct {
        const char* name;
        const char* script;
        const char* reason;
    } cases[] = {
        {"a 256 MiB title", "document.title = 't'.repeat(256 << 20); 0", "its titles passed their budget"},
        {"a 30 M character pushed URL", "history.pushState({}, '', '?' + 'p'.repeat(30 << 20)); 0",
         "its navigations passed their budget (history.pushState"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        web->loadHTMLString("<title>calm</title><p>in place</p>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        const std::string url = nativeOf(web)->getCurrentURL();
        EXPECT_EQ(evaluate(web, "history.pushState({}, '', '#near'); location.hash"), "#near");
        EXPECT_EQ(nativeOf(web)->getCurrentURL(), url + "#near");
        log.clear();
        const std::size_t before = ownResidentBytes();
        std::size_t most = before;
        web->evaluateJS(c.script);
        // Making hundreds of MB is the page's work, as slow as the machine
        // makes it.
        ASSERT_TRUE(waitFor(
            [&] {
                most = std::max(most, ownResidentBytes());
                return logHas("fail " + url + "#near");
            },
            600.0));
        for (int i = 0; i < 30; ++i) {
            runFrames(1);
            most = std::max(most, ownResidentBytes());
        }
        EXPECT_TRUE(logged("was stopped: " + std::string(c.reason)));
        EXPECT_LT(most - before, std::size_t(64) << 20) << ((most - before) >> 20) << " MB more";
        web->removeFromParent();
        log.clear();
    }
}

// The base of a page given as a string must lie inside the resources once
// its links are followed: a base that is a link to a folder outside is
// refused, and a page whose base becomes one later cannot frame it.
TEST_F(WebViewTest, AStringPagesBaseLeadingOutsideIsRefused)
{
    // The string page's base lies below the resource root: the test's tree.
    struct RootedAtTheTree {
        explicit RootedAtTheTree(const test::TempTree& tree) : tree(tree)
        {
            FileUtilsLinux::setResourceRoot(tree.root());
            reopen();
        }
        ~RootedAtTheTree()
        {
            FileUtilsLinux::setResourceRoot(kept);
            reopen();
        }
        void reopen() const
        {
            FileUtils::destroyInstance();
            FileUtils::getInstance()->addSearchPath(tree.root(), true);
        }
        const test::TempTree& tree;
        std::string kept = FileUtilsLinux::getResourceRoot();
    } rooted(tree);
    test::TempTree outside;
    outside.write("secret-listing-name.txt", "outside");
    ASSERT_EQ(::symlink(outside.root().c_str(), tree.path("linked-out").c_str()), 0);
    WebView* web = makeWebView();
    web->loadHTMLString("<p>linked</p>", "linked-out/");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"fail linked-out/"});
    EXPECT_TRUE(logged("base URL 'linked-out/' refused: it leads outside the resource search paths"));

    // Nothing at the base when the page loads; a link to the outside
    // folder put there later.
    log.clear();
    web->loadHTMLString("<p>later</p>", "later/");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].rfind("finish ", 0), 0u) << log[0];
    ASSERT_EQ(::symlink(outside.root().c_str(), tree.path("later").c_str()), 0);
    const std::string base = WebViewLinux::fileURLForPath(tree.path("later") + "/");
    web->evaluateJS(
        "var frame = document.createElement('iframe'); frame.src = '.'; document.body.appendChild(frame); 0");
    ASSERT_TRUE(waitFor([&] { return logged("a navigation to '" + base + "' is refused"); }));
    EXPECT_TRUE(logged("the page's base leads outside the resource search paths"));
}

// A string page's base names a folder below the resources; a URL is none
// (a served folder, a file URL, each name with a scheme, one after a space) and is refused with
// one line naming it and why: the load fails with it, nothing the page names
// is asked for, and the page shown stays.
TEST_F(WebViewTest, AStringPagesBaseThatIsAURLIsRefused)
{
    e2dtest::TestHttpServer server;
    server.route("/pic.png", e2dtest::TestHttpServer::html(""));
    WebView* web = makeWebView();
    web->loadHTMLString(page("#0000ff", "shown"));
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
    for (const std::string& base :
         {server.url("/"), WebViewLinux::fileURLForPath(tree.root()), std::string("Data:x/"), " " + server.url("/")}) {
        SCOPED_TRACE(base);
        log.clear();
        const std::size_t from = engineLogSize();
        web->loadHTMLString("<title>based</title><img src='pic.png'>", base);
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log, std::vector<std::string>{"fail " + base});
        EXPECT_EQ(linesWith("refus", from),
                  std::vector<std::string>{"WebViewLinux: base URL '" + base +
                                           "' refused: it is a URL, not a folder below the resources; the page is "
                                           "not loaded"});
        EXPECT_EQ(evaluate(web, "document.title"), "shown");
    }
    EXPECT_TRUE(server.requests().empty());
}

// A string page's base with "." segments names the folder without them:
// the page loads there, reported finished naming that folder, as quickly as
// at its plain form.
TEST_F(WebViewTest, AStringPagesBaseWithDotSegmentsLoadsAtItsPlainForm)
{
    struct Case {
        const char* base;
        const char* plain;
    };
    const Case cases[] = {
        {"./", ""}, {".", ""}, {"././", ""}, {"sub/./dir/", "sub/dir/"}, {"sub/dir/.", "sub/dir/"},
    };
    WebView* web = makeWebView();
    const auto load = [&](const std::string& base, const std::string& title) {
        log.clear();
        web->loadHTMLString("<title>" + title + "</title>", base);
        EXPECT_TRUE(waitFor([&] { return !log.empty(); })) << base;
        EXPECT_EQ(evaluate(web, "document.title"), title) << base;
        return log.empty() ? std::string() : log.front();
    };
    const std::string atRoot = load("", "plain");
    const std::string atSub = load("sub/dir/", "plain");
    ASSERT_EQ(atRoot.rfind("finish file://", 0), 0u) << atRoot;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(load(c.base, "dotted"), *c.plain ? atSub : atRoot);
        EXPECT_EQ(log.size(), 1u);
    }
}

// A folder is never shown, though it lies among the resources: the engine's
// listing of it would name and link to whatever its links lead to. A page
// given as a string loads at its folder (the resource root) as ever, again
// and again, but can neither frame nor fetch that folder.
TEST_F(WebViewTest, AFolderIsNeverShown)
{
    tree.write("shelf/inside.html", page("#00ff00", "inside"));
    test::TempTree outside;
    outside.write("secret-size.txt", "outside");
    ASSERT_EQ(::symlink(outside.path("secret-size.txt").c_str(), tree.path("shelf/link-out").c_str()), 0);
    WebView* web = makeWebView();
    const std::string shelf = WebViewLinux::fileURLForPath(tree.path("shelf") + "/");
    web->loadURL(shelf);
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(log, std::vector<std::string>{"fail " + shelf});
    EXPECT_TRUE(logged("no folder is shown"));

    // At the resource root's folder.
    std::string base;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        log.clear();
        web->loadHTMLString("<title>string</title><p>string</p>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        ASSERT_EQ(log.size(), 1u);
        ASSERT_EQ(log[0].rfind("finish file://", 0), 0u) << log[0];
        base = log[0].substr(7);
        ASSERT_EQ(base.back(), '/') << base;
        EXPECT_EQ(evaluate(web, "document.title"), "string");
    }
    // Fetched: the guard in the page's process turns the request away.
    web->evaluateJS("window.got = 'waiting'; fetch('.').then(function (r) { return r.text(); })"
                    ".then(function (t) { got = 'listing of ' + t.length; }, function () { got = 'refused'; }); 0");
    ASSERT_TRUE(waitFor([&] { return evaluate(web, "got") != "waiting"; }));
    EXPECT_EQ(evaluate(web, "got"), "refused");
    // Framed: the navigation is refused.
    const std::size_t from = engineLogSize();
    web->evaluateJS("var frame = document.createElement('iframe'); frame.src = '.'; "
                    "document.body.appendChild(frame); 0");
    ASSERT_TRUE(waitFor([&] { return !linesWith("a navigation to '" + base + "' is refused", from).empty(); }));
    EXPECT_EQ(evaluate(web, "document.title"), "string");
    // A page inside it is shown as ever.
    log.clear();
    web->loadFile("shelf/inside.html");
    EXPECT_TRUE(waitForLog("finish " + fileURL("shelf/inside.html"))) << (log.empty() ? "" : log.back());
}

// captureScreen's image holds the page as the window shows it: a red page
// with its green box in the top-left corner, so that swapped channels or
// rows read differently.
TEST_F(WebViewTest, CaptureScreenHoldsThePage)
{
    WebView* web = makeWebView();
    web->loadHTMLString(page("#ff0000", "shot"));
    ASSERT_TRUE(waitForColour(100, 40, kRed));
    ASSERT_TRUE(waitForColour(21, 89, kGreen));
    Image* image = captureScreenImage(tree.root(), [&](const std::function<bool()>& done) { return waitFor(done); });
    ASSERT_NE(image, nullptr) << "captureScreen wrote no file";
    const int channels = image->hasAlpha() ? 4 : 3;
    // Design point (x, y) is row 255 - y from the top.
    const auto rgbAt = [&](int x, int y) {
        const unsigned char* at = image->getData() + (std::size_t(255 - y) * 256 + std::size_t(x)) * channels;
        return (std::uint32_t(at[0]) << 16) | (std::uint32_t(at[1]) << 8) | at[2];
    };
    EXPECT_EQ(rgbAt(100, 40), 0xFF0000u) << "the page";
    EXPECT_EQ(rgbAt(21, 89), 0x00FF00u) << "the box in the page's top-left corner";
    EXPECT_EQ(rgbAt(21, 35), 0xFF0000u) << "the page's bottom-left corner";
    EXPECT_EQ(rgbAt(5, 5), 0x000000u) << "outside the page";
    image->release();
}

} // namespace
} // namespace e2d
