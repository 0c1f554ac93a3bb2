// The web view with this platform's browser engine: pages from strings, files
// and a loopback HTTP server painted at the widget's rectangle (pixels read
// back), scripts and their results, the bridge scheme and navigation
// decisions, touches and scrolling, history, visibility, clones, and the web
// process ending with the view. Waits run frames until what is awaited
// happens; the engine's first frame takes about half a second.

#include "ui/UIFixture.h"

#include "platform/linux/WebViewLinux.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"
#include "ui/views/WebView.h"
#include "ui/views/WebViewImpl.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace e2d {
namespace {

using experimental::ui::WebView;

constexpr std::uint32_t kBlack = 0x000000FFu, kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu,
                        kYellow = 0xFFFF00FFu;

// Pids of this program's children running the engine's web process.
std::vector<int> webProcessChildren()
{
    std::vector<int> pids;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ..."; comm may hold spaces, so read after the last ')'.
        const std::size_t close = line.rfind(')');
        const std::size_t open = line.find('(');
        if (close == std::string::npos || open == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
            continue;
        if (ppid == ::getpid() && comm.rfind("WPEWebProcess", 0) == 0 && state != 'Z')
            pids.push_back(pid);
    }
    ::closedir(proc);
    return pids;
}

class WebViewTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!WebViewLinux::isEngineAvailable())
            E2D_MISSING_DEPENDENCY("the browser engine's off-screen backend is not installed");
        tree.write("page.html", page("#ff0000", "page"));
        tree.write("next.html", page("#0000ff", "next"));
    }

    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
        UIFixture::TearDown();
    }

    // A page of one colour with a green box in its top-left corner.
    static std::string page(const std::string& colour, const std::string& title)
    {
        return "<html><head><title>" + title + "</title></head><body style='margin:0;background:" + colour +
               "'><div style='width:40px;height:20px;background:#00ff00'></div></body></html>";
    }

    // A widget of 100 x 60 at (20, 30); its page's top-left corner is the
    // design point (20, 90).
    WebView* makeWebView(bool onStage = true)
    {
        runScene();
        WebView* web = WebView::create();
        EXPECT_NE(web, nullptr);
        web->setContentSize(Size(100, 60));
        web->setAnchorPoint(Vec2::ZERO);
        web->setPosition(Vec2(20, 30));
        web->setOnDidFinishLoading([this](WebView*, const std::string& url) { log.push_back("finish " + url); });
        web->setOnDidFailLoading([this](WebView*, const std::string& url) { log.push_back("fail " + url); });
        web->setOnJSCallback([this](WebView*, const std::string& url) { log.push_back("js " + url); });
        if (onStage)
            scene->addChild(web);
        return web;
    }

    static WebViewLinux* nativeOf(WebView* web) { return static_cast<WebViewLinux*>(web->getImpl()->getNativeView()); }

    std::string fileURL(const std::string& name) { return WebViewLinux::fileURLForPath(tree.path(name)); }

    // Runs frames until `done` holds; false after `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 30.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runFrames(1);
            // Leaves the processor to the engine's processes between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool logHas(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
    bool waitForLog(const std::string& entry)
    {
        return waitFor([&] { return logHas(entry); });
    }
    bool waitForColour(int x, int y, std::uint32_t colour)
    {
        return waitFor([&] { return colourAt(x, y) == colour; });
    }

    // The script's result once it arrives ("!" and the reason when it failed).
    std::string evaluate(WebView* web, const std::string& script)
    {
        std::string result;
        bool done = false;
        web->evaluateJS(script, [&](WebView* sender, bool ok, const std::string& text) {
            EXPECT_EQ(sender, web);
            result = ok ? text : "!" + text;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; })) << script;
        return result;
    }

    std::vector<std::string> log;
};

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
    web->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    WebView* other = makeWebView();
    EXPECT_EQ(evaluate(other, "2"), "2");
    EXPECT_FALSE(late);
}

TEST_F(WebViewTest, PageComesFromALoopbackServer)
{
    e2dtest::TestHttpServer server;
    server.route("/page", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.body = page("#ffff00", "served");
        response.headers.emplace_back("Content-Type", "text/html");
        return response;
    });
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
    EXPECT_TRUE(nativeOf(web)->lastRequestIgnoredCache());
    EXPECT_EQ(nativeOf(web)->lastRequestTimeout(), 60.0);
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
    auto gone = [](int pid) { return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0; };
    EXPECT_TRUE(waitFor([&] { return std::all_of(own.begin(), own.end(), gone); }));
}

} // namespace
} // namespace e2d
