// The web view over this platform's stand-in: navigation decisions and the
// bridge scheme, load reports and history, visibility on and off stage, the
// placeholder painted where the page would be, and clones.

#include "ui/UIFixture.h"

#include "platform/linux/WebViewLinux.h"
#include "ui/WebView.h"
#include "ui/WebViewImpl.h"

namespace e2d {
namespace {

using experimental::ui::WebView;

class WebViewTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tree.write("page.html", "<p>hi</p>");
        tree.write("next.html", "<p>next</p>");
    }

    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
        UIFixture::TearDown();
    }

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

    std::vector<std::string> log;
};

TEST_F(WebViewTest, NavigationDecisionsFollowTheBridgeSchemeAndTheCallback)
{
    enum class Ask { NONE, ALLOW, REFUSE };
    struct Case {
        const char* scheme;
        Ask ask;
        std::string url;
        std::string expected; // log after one frame
        bool asked;
    };
    const std::string page = fileURL("page.html");
    const std::string missing = fileURL("missing.html");
    const Case cases[] = {
        {"game", Ask::ALLOW, "game://buy?item=3&n=2", "js game://buy?item=3&n=2", false},
        {"game", Ask::NONE, "GAME:close", "js GAME:close", false},
        {"", Ask::NONE, page, "finish " + page, false},
        {"game", Ask::ALLOW, page, "finish " + page, true},
        {"game", Ask::REFUSE, page, "", true},
        {"", Ask::ALLOW, missing, "fail " + missing, true},
        {"", Ask::NONE, "https://example.invalid/", "fail https://example.invalid/", false},
        {"", Ask::NONE, "bad\nurl", "fail bad\nurl", false},
        // A bridge scheme that is no scheme bridges nothing, not even URLs without one.
        {"no scheme", Ask::NONE, "relative/page", "fail relative/page", false},
    };
    WebView* web = makeWebView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        bool asked = false;
        web->setJavascriptInterfaceScheme(c.scheme);
        if (c.ask == Ask::NONE)
            web->setOnShouldStartLoading(nullptr);
        else
            web->setOnShouldStartLoading([&asked, &c](WebView*, const std::string& url) {
                asked = url == c.url;
                return c.ask == Ask::ALLOW;
            });
        web->loadURL(c.url);
        EXPECT_TRUE(log.empty()) << "reports wait for the next turn of the frame";
        runFrames(1);
        EXPECT_EQ(log, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected});
        EXPECT_EQ(asked, c.asked);
    }
    // A refused or bridged navigation leaves the page where it was.
    EXPECT_EQ(nativeOf(web)->getCurrentURL(), page);
}

TEST_F(WebViewTest, LoadsBuildHistoryAndResourceNamesStayInside)
{
    WebView* web = makeWebView();
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(web->getOpacityWebView(), 1.0f);
    web->loadFile("page.html");
    runFrames(1);
    web->loadFile("next.html");
    runFrames(1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "finish " + fileURL("next.html"));
    EXPECT_TRUE(web->canGoBack());
    EXPECT_FALSE(web->canGoForward());
    web->goBack();
    runFrames(1);
    EXPECT_EQ(log.back(), "finish " + fileURL("page.html"));
    EXPECT_TRUE(web->canGoForward());

    log.clear();
    web->loadFile("../page.html");
    web->loadFile("/etc/hostname");
    web->loadURL("https://example.invalid/", true);
    EXPECT_TRUE(nativeOf(web)->lastRequestIgnoredCache());
    EXPECT_EQ(nativeOf(web)->lastRequestTimeout(), 60.0);
    web->stopLoading();
    runFrames(1);
    EXPECT_TRUE(log.empty());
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
}

TEST_F(WebViewTest, PlaceholderCoversTheWidgetOnlyWhileOnStageAndVisible)
{
    WebView* web = makeWebView(false);
    web->loadHTMLString("<p>hi</p>");
    web->setVisible(true); // not on stage: stays hidden
    EXPECT_TRUE(nativeOf(web)->isHidden());
    scene->addChild(web);
    runFrames(2);
    EXPECT_EQ(log, std::vector<std::string>{"finish " + WebViewLinux::fileURLForPath(
                                                            FileUtils::getInstance()->getDefaultResourceRootPath())});
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    const std::uint32_t white = 0xFFFFFFFFu, black = 0x000000FFu;
    for (const Probe& p : {Probe{20, 30, white}, Probe{119, 89, white}, Probe{70, 60, white}, Probe{19, 30, black},
                           Probe{120, 60, black}, Probe{70, 90, black}, Probe{70, 29, black}})
        EXPECT_EQ(colourAt(p.x, p.y), p.colour) << p.x << "," << p.y;

    web->setOpacityWebView(0.5f);
    runFrames(1);
    const std::uint32_t half = colourAt(70, 60);
    EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2);

    web->setBackgroundTransparent();
    runFrames(1);
    EXPECT_EQ(colourAt(70, 60), black);

    web->setOpacityWebView(1.0f);
    web->retain();
    web->removeFromParent();
    runFrames(1);
    EXPECT_TRUE(nativeOf(web)->isHidden());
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
    runFrames(1);
    EXPECT_TRUE(log.empty()) << "the copied decision refuses";
}

} // namespace
} // namespace e2d
