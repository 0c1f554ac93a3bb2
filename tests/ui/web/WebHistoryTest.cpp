// The view's history through its host: back and forward move one entry of
// it as the engine keeps it (documents, entries a page pushed or made with
// a fragment, a frame's steps), each move reported once when it is done,
// naming the page shown, whether or not the page is still loading; the
// game's canGoBack and canGoForward say what a move does.

#include "ui/web/WebViewFixture.h"

#include "support/TestHttpServer.h"

#include <string>
#include <utility>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

// One step of the game's through a view's history, with the page it leads to:
// a load, back, forward, or a script of the page's (which is no load of the
// game's, reported or asked about).
struct HistoryStep {
    enum Kind { Load, Back, Forward, Script } kind;
    std::string what;
    // The page the view is on after the step (a load's report names it).
    std::string url;
    // Where the page's first frame is after the step ("": not looked at).
    std::string frame = {};
    // The step's reports, when not the one finish naming `url`.
    std::vector<std::string> reports = {};
    // What the game is asked about in the step, when not `url` alone (the
    // frames of a document the step brings are asked about as it loads).
    std::vector<std::string> asked = {};
};

// Whether the game can go back and forward after a step.
using CanGo = std::pair<bool, bool>;

class WebHistoryTest : public WebViewTest {
protected:
    // Runs the steps in order. Each load of the game's is asked about with
    // the URL of the entry it goes to and is reported once, finished,
    // naming the page the view is then on; nothing else is said. The page
    // shown really is there: its script reads its own address (and its
    // frame's). `canGo`, when given, holds canGoBack and canGoForward after
    // each step.
    void walk(WebView* web, const std::vector<HistoryStep>& steps, const std::vector<CanGo>& canGo = {})
    {
        web->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            asked.push_back(url);
            return true;
        });
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const HistoryStep& step = steps[i];
            const char* kinds[] = {"load ", "back to ", "forward to ", "script to "};
            SCOPED_TRACE(kinds[step.kind] + step.url + (step.frame.empty() ? "" : " with its frame at " + step.frame));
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
                ASSERT_TRUE(waitFor([&] {
                    return evaluate(web, step.frame.empty() ? "location.href" : "frames[0].location.href") ==
                           (step.frame.empty() ? step.url : step.frame);
                }));
                break;
            }
            const std::vector<std::string> reports =
                step.kind == HistoryStep::Script
                    ? std::vector<std::string>{}
                    : (step.reports.empty() ? std::vector<std::string>{"finish " + step.url} : step.reports);
            if (step.kind != HistoryStep::Script) {
                ASSERT_TRUE(waitFor([&] { return log.size() >= reports.size(); }));
                EXPECT_EQ(asked, step.asked.empty() ? std::vector<std::string>{step.url} : step.asked);
            }
            EXPECT_EQ(evaluate(web, "location.href"), step.url);
            EXPECT_EQ(nativeOf(web)->getCurrentURL(), step.url);
            if (!step.frame.empty()) {
                EXPECT_TRUE(waitFor([&] { return evaluate(web, "frames[0].location.href") == step.frame; }))
                    << evaluate(web, "frames[0].location.href");
            }
            EXPECT_EQ(log, reports);
            if (i < canGo.size()) {
                EXPECT_TRUE(waitFor([&] { return CanGo(web->canGoBack(), web->canGoForward()) == canGo[i]; }))
                    << "back " << web->canGoBack() << ", forward " << web->canGoForward();
            }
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

// A page whose frame moves (an embedded player, a paged form) three times:
// the view's history holds each of the frame's steps, and back and forward
// move through them as through documents, each move reported once naming
// the page, the frame where it was; canGoBack and canGoForward say what a
// move does. The frame is moved from the page, by a link of its own, and by
// its element's source.
TEST_F(WebHistoryTest, BackAndForwardMoveThroughAFramesSteps)
{
    e2dtest::TestHttpServer server;
    const auto serve = [&](const std::string& path, const std::string& body) {
        server.route(path, e2dtest::TestHttpServer::html(body));
    };
    serve("/first", page("#00ff00", "first"));
    serve("/framed", "<title>framed</title><body style='margin:0;background:#ff0000'>"
                     "<iframe src='plain?frame=0' style='border:0;width:50px;height:30px'></iframe></body>");
    serve("/plain", page("#0000ff", "plain"));
    struct Shape {
        const char* name;
        const char* before; // the script, before the frame's URL
        const char* after;
    };
    const Shape shapes[] = {
        {"the page moves its frame", "frames[0].location.href = '", "'"},
        {"a link of the frame's own", "var a = frames[0].document.createElement('a'); a.href = '",
         "'; frames[0].document.body.appendChild(a); a.click()"},
        {"the frame's element gets another source", "document.querySelector('iframe').src = '", "'"},
    };
    const std::string first = server.url("/first");
    const std::string framed = server.url("/framed");
    const auto frame = [&](int n) { return server.url("/plain?frame=" + std::to_string(n)); };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto move = [&](int n) {
            return std::string(shape.before) + "plain?frame=" + std::to_string(n) + shape.after;
        };
        WebView* web = makeWebView();
        walk(web,
             {
                 {HistoryStep::Load, first, first},
                 {HistoryStep::Load, framed, framed, frame(0), {}, {framed, frame(0)}},
                 {HistoryStep::Script, move(1), framed, frame(1)},
                 {HistoryStep::Script, move(2), framed, frame(2)},
                 {HistoryStep::Script, move(3), framed, frame(3)},
                 {HistoryStep::Back, "", framed, frame(2)},
                 {HistoryStep::Back, "", framed, frame(1)},
                 {HistoryStep::Forward, "", framed, frame(2)},
                 {HistoryStep::Back, "", framed, frame(1)},
                 {HistoryStep::Back, "", framed, frame(0)},
                 {HistoryStep::Back, "", first},
                 {HistoryStep::Forward, "", framed, frame(0), {}, {framed, frame(0)}},
             },
             {{false, false},
              {true, false},
              {true, false},
              {true, false},
              {true, false},
              {true, true},
              {true, true},
              {true, true},
              {true, true},
              {true, true},
              {false, true},
              {true, true}});
        web->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// Moves within the document of a page still loading (an image that never
// arrives): each load of a fragment and each step back or forward among
// them is reported once, when it happens; the page's own load, which never
// finishes, is reported failed when the first of them takes its place.
TEST_F(WebHistoryTest, MovesInTheDocumentOfAPageStillLoadingAreReportedWhenTheyHappen)
{
    e2dtest::TestHttpServer server;
    server.route("/never", e2dtest::TestHttpServer::heldUntilStop());
    tree.write("loading.html", "<title>loading</title><body style='margin:0;background:#ff0000'><img src='" +
                                   server.url("/never") + "'></body>");
    const std::string url = fileURL("loading.html");
    WebView* web = makeWebView();
    web->loadURL(url);
    // Shown, and still loading: the image is asked for.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1 && evaluate(web, "document.title") == "loading"; }));
    EXPECT_TRUE(log.empty()) << log.front();
    walk(web, {
                  {HistoryStep::Load, url + "#a", url + "#a", {}, {"fail " + url, "finish " + url + "#a"}},
                  {HistoryStep::Load, url + "#b", url + "#b"},
                  {HistoryStep::Back, "", url + "#a"},
                  {HistoryStep::Forward, "", url + "#b"},
                  {HistoryStep::Back, "", url + "#a"},
                  {HistoryStep::Back, "", url},
                  {HistoryStep::Forward, "", url + "#a"},
              });
}

} // namespace
} // namespace e2d
