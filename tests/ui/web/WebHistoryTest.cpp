// The view's history through its host: back and forward move one entry of
// it as the engine keeps it (documents, entries a page pushed or made with
// a fragment, a frame's steps), each move reported once when it is done,
// naming the page shown, whether or not the page is still loading; the
// game's canGoBack and canGoForward say what a move does.

#include "ui/web/WebViewFixture.h"

#include "support/TestHttpServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

// One step of the game's through a view's history, with the page it leads to:
// a load, back, forward, a reload, or a script of the page's (which is no
// load of the game's, reported or asked about).
struct HistoryStep {
    enum Kind { Load, Back, Forward, Reload, Script } kind;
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
    // Takes the steps, then loads a page of its own, which is reported as
    // itself, once: what went before says nothing more.
    void walk(WebView* web, const std::vector<HistoryStep>& steps, const std::vector<CanGo>& canGo = {})
    {
        take(web, steps, canGo);
        if (HasFatalFailure())
            return;
        log.clear();
        web->loadFile("next.html");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_TRUE(waitForColour(100, 40, kBlue));
        EXPECT_EQ(evaluate(web, "document.title"), "next");
        EXPECT_EQ(log, std::vector<std::string>{"finish " + fileURL("next.html")});
    }

    // Runs the steps in order. Each load of the game's is asked about with
    // the URL of the entry it goes to and is reported once, finished,
    // naming the page the view is then on; nothing else is said. The page
    // shown really is there: its script reads its own address (and its
    // frame's). `canGo`, when given, holds canGoBack and canGoForward after
    // each step.
    void take(WebView* web, const std::vector<HistoryStep>& steps, const std::vector<CanGo>& canGo = {})
    {
        web->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            asked.push_back(url);
            return true;
        });
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const HistoryStep& step = steps[i];
            const char* kinds[] = {"load ", "back to ", "forward to ", "reload of ", "script to "};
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
            case HistoryStep::Reload:
                web->reload();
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
    }

    // A page that pushes an entry of its own ("?pushed") as it loads,
    // shown at that entry with the game's questions noted in `asked`; null
    // where it did not come.
    WebView* showPusher()
    {
        tree.write("pusher.html", "<!doctype html><html><head><title>pusher</title></head>"
                                  "<body style='margin:0;background:#00ff00'><script>"
                                  "if (!history.state) history.pushState({pushed: 1}, '', location.href + '?pushed');"
                                  "</script></body></html>");
        const std::string pusher = fileURL("pusher.html");
        WebView* web = makeWebView();
        web->setOnShouldStartLoading([this](WebView*, const std::string& url) {
            asked.push_back(url);
            return true;
        });
        web->loadURL(pusher);
        if (!waitFor([&] { return !log.empty(); }) ||
            !waitFor([&] { return evaluate(web, "location.href") == pusher + "?pushed" && web->canGoBack(); }))
            return nullptr;
        return web;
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
                  {HistoryStep::Reload, "", url + "#a"},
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
                  {HistoryStep::Reload, "", url + "?d=3&s=2"},
                  {HistoryStep::Back, "", url + "?d=3&s=1"},
                  {HistoryStep::Back, "", url + "?d=3"},
                  {HistoryStep::Back, "", url + "?d=2"},
                  {HistoryStep::Forward, "", url + "?d=3"},
                  {HistoryStep::Forward, "", url + "?d=3&s=1"},
                  {HistoryStep::Forward, "", url + "?d=3&s=2"},
                  {HistoryStep::Back, "", url + "?d=3&s=1"},
                  {HistoryStep::Reload, "", url + "?d=3&s=1"},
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
                 {HistoryStep::Reload, "", framed, frame(0), {}, {framed, frame(0)}},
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
              {true, false},
              {true, true},
              {true, true},
              {true, true},
              {true, true},
              {true, true},
              {false, true},
              {true, true}});
        closeView(web);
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

// A page that stops itself without pause once loaded, left by a step back:
// the page cuts the step short (the engine lets its stop end a load under
// way, or drop one whose decision is on its way), and the step starts again
// in a fresh web process, where it goes to its entry and is reported once
// that entry is shown; so are the steps after it, through the fresh
// process's history.
TEST_F(WebHistoryTest, AMoveThePageBeingLeftCutsShortGoesToItsEntryInAFreshProcess)
{
    struct Stopper {
        const char* name;
        const char* script;
    };
    const Stopper stoppers[] = {
        {"a timer", "setInterval(function () { window.stop(); }, 1);"},
        {"a timer and a loop of messages",
         "setInterval(function () { window.stop(); }, 1);"
         "var c = new MessageChannel(); c.port1.onmessage = function () { window.stop(); c.port2.postMessage(0); };"
         "c.port2.postMessage(0);"},
    };
    tree.write("plain.html", page("#0000ff", "plain"));
    for (const Stopper& stopper : stoppers) {
        SCOPED_TRACE(stopper.name);
        tree.write("stopper.html", std::string("<title>stopper</title><body style='margin:0;background:#ff0000'>"
                                               "<script>addEventListener('load', function () {") +
                                       stopper.script + "});</script></body>");
        const std::string plain = fileURL("plain.html") + "?i1";
        const std::string stopperURL = fileURL("stopper.html") + "?i1";
        WebView* web = makeWebView();
        const std::size_t from = engineLogSize();
        walk(web,
             {
                 {HistoryStep::Load, plain, plain},
                 {HistoryStep::Load, stopperURL, stopperURL},
                 {HistoryStep::Back, "", plain},
                 {HistoryStep::Forward, "", stopperURL},
                 {HistoryStep::Back, "", plain},
             },
             {{false, false}, {true, false}, {false, true}, {true, false}, {false, true}});
        // The page did cut the steps short.
        EXPECT_FALSE(linesWith("the load of '" + plain + "' starts again in a fresh web process", from).empty());
        closeView(web);
    }
}

// A page from a server (a site of its own) that stops itself every
// millisecond once loaded, left for an entry of a data: URL by back, forward
// and a load of that URL: the engine keeps the move in the process of the
// page being left, whose stop may drop it as its decision is on its way.
// Each move is reported once, when its page is shown (started again in a
// fresh web process where it was dropped), and canGoBack and canGoForward
// say what a move does.
TEST_F(WebHistoryTest, AMoveOntoADataEntryFromAStoppingPageIsReportedOnceItsPageIsShown)
{
    e2dtest::TestHttpServer server;
    server.route("/stopper", e2dtest::TestHttpServer::html(
                                 "<title>stopper</title><body style='margin:0;background:#ff0000'><script>"
                                 "addEventListener('load', function () {"
                                 "setInterval(function () { window.stop(); }, 1); });</script></body>"));
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?x1";
    const std::string data = "data:text/html,<title>data_a</title><p>data_a</p>";
    const std::string stopper = server.url("/stopper");
    WebView* web = makeWebView();
    walk(web,
         {
             {HistoryStep::Load, plain, plain},
             {HistoryStep::Load, data, data},
             {HistoryStep::Load, stopper, stopper},
             {HistoryStep::Back, "", data},
             {HistoryStep::Forward, "", stopper},
             {HistoryStep::Load, data, data},
             {HistoryStep::Back, "", stopper},
             {HistoryStep::Forward, "", data},
             {HistoryStep::Back, "", stopper},
             {HistoryStep::Back, "", data},
             {HistoryStep::Forward, "", stopper},
             {HistoryStep::Forward, "", data},
         },
         {{false, false},
          {true, false},
          {true, false},
          {true, true},
          {true, false},
          {true, false},
          {true, true},
          {true, false},
          {true, true},
          {true, true},
          {true, true},
          {true, false}});
}

// A load the game asked for still under way (a server that holds its page)
// when the game reloads, a few frames later or once the server has the
// request, on a page from a server or of a data: URL: the load gives way,
// reported failed, and the reload loads the page shown again and is
// reported once it is shown; the view's history stays where that page is.
TEST_F(WebHistoryTest, AReloadOverALoadStillUnderWayReloadsThePageShown)
{
    e2dtest::TestHttpServer server;
    server.route("/shown", e2dtest::TestHttpServer::html(page("#00ff00", "shown")));
    server.route("/slow", e2dtest::TestHttpServer::heldUntilStop());
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?r1";
    const std::string slow = server.url("/slow");
    struct Case {
        const char* name;
        std::string shown;
        const char* title;
        // Frames between the load and the reload; 0: until the server has
        // the load's request.
        int frames;
    };
    const Case cases[] = {
        {"a served page, 5 frames", server.url("/shown"), "shown", 5},
        {"a served page, once requested", server.url("/shown"), "shown", 0},
        {"a data: page, 5 frames", "data:text/html,<title>data_r</title>", "data_r", 5},
        {"a data: page, once requested", "data:text/html,<title>data_r</title>", "data_r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebView* web = makeWebView();
        take(web, {{HistoryStep::Load, plain, plain}, {HistoryStep::Load, c.shown, c.shown}});
        ASSERT_FALSE(HasFatalFailure());
        const long slowAsked = server.requestsTo("/slow");
        const long shownAsked = server.requestsTo("/shown");
        log.clear();
        web->loadURL(slow);
        if (c.frames) {
            runFrames(c.frames);
        } else {
            ASSERT_TRUE(waitFor([&] { return server.requestsTo("/slow") > slowAsked; }));
        }
        web->reload();
        ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
        runFrames(10);
        EXPECT_EQ(log, (std::vector<std::string>{"fail " + slow, "finish " + c.shown}));
        EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title + ' ' + history.length"),
                  c.shown + " " + c.title + " 2");
        if (c.shown == server.url("/shown")) {
            EXPECT_EQ(server.requestsTo("/shown"), shownAsked + 1) << "the page shown is loaded again";
        }
        EXPECT_TRUE(waitFor([&] { return web->canGoBack() && !web->canGoForward(); }))
            << "back " << web->canGoBack() << ", forward " << web->canGoForward();
        walk(web, {{HistoryStep::Back, "", plain}}, {{false, true}});
        closeView(web);
    }
}

// A load the game asked for whose page comes just after the game reloads:
// the engine shows the load's page before the game has answered the
// reload's should-start question (the game's frames held back meanwhile).
// The load gives way, reported failed, and the reload goes to the page that
// was shown and is reported once that page is shown again, the load's entry
// left ahead of it; nothing waits for a time-out.
TEST_F(WebHistoryTest, AReloadOverALoadWhosePageComesMeanwhileReloadsThePageShown)
{
    e2dtest::TestHttpServer server;
    server.route("/shown", e2dtest::TestHttpServer::html(page("#00ff00", "shown")));
    // The load's page, answered a moment after it is asked for; its image
    // is asked for once the engine shows it.
    server.route("/next", [](const e2dtest::TestHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return e2dtest::TestHttpServer::html(page("#0000ff", "next") + "<img src='/seen'>");
    });
    server.route("/seen", e2dtest::TestHttpServer::html(""));
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?w1";
    const std::string shown = server.url("/shown");
    const std::string next = server.url("/next");
    WebView* web = makeWebView();
    take(web, {{HistoryStep::Load, plain, plain}, {HistoryStep::Load, shown, shown}});
    ASSERT_FALSE(HasFatalFailure());
    // Time-outs far shorter than the test's waits.
    WebViewLinux::setCleanRequestTimeout(5.0);
    const long shownAsked = server.requestsTo("/shown");
    asked.clear();
    log.clear();
    web->loadURL(next);
    // Under way: the server has its request.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/next") == 1; }));
    web->reload();
    // The load's page comes while the game takes no frame (a busy frame of
    // the game's): the engine shows it, and the host hears so a moment
    // after.
    const auto since = std::chrono::steady_clock::now();
    while (server.requestsTo("/seen") == 0 && std::chrono::steady_clock::now() - since < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.requestsTo("/seen"), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
    runFrames(10);
    EXPECT_EQ(asked, (std::vector<std::string>{next, shown}));
    EXPECT_EQ(log, (std::vector<std::string>{"fail " + next, "finish " + shown}));
    EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title"), shown + " shown");
    EXPECT_EQ(server.requestsTo("/shown"), shownAsked + 1) << "the page shown is loaded again";
    EXPECT_TRUE(linesWith("failed: it neither finished nor failed").empty());
    take(web, {{HistoryStep::Back, "", plain}}, {{false, true}});
}

// A step back to another site's page the game stops before its page comes
// (a server that answers it late), alone or given way to a load the game then stops: the page
// shown stays, and canGoBack and canGoForward say where it stands; the next
// step back goes one entry back from it.
TEST_F(WebHistoryTest, AStepStoppedBeforeItsPageComesLeavesTheHistoryWhereThePageShownIs)
{
    for (const bool throughLoad : {false, true}) {
        SCOPED_TRACE(throughLoad ? "given way to a load the game stops" : "stopped");
        e2dtest::TestHttpServer server;
        // The first page: answered at once the first time, late after.
        const auto firstAsked = std::make_shared<std::atomic<int>>(0);
        server.route("/first", [firstAsked](const e2dtest::TestHttpServer::Request&) {
            return e2dtest::TestHttpServer::html(page("#00ff00", "first"), ++*firstAsked == 1 ? 0 : 2000);
        });
        server.route("/held", e2dtest::TestHttpServer::heldUntilStop());
        tree.write("plain.html", page("#0000ff", "plain"));
        const std::string plain = fileURL("plain.html") + "?s1";
        const std::string first = server.url("/first");
        // Another site's: the step goes to another web process.
        const std::string second = fileURL("plain.html") + "?s2";
        WebView* web = makeWebView();
        take(
            web,
            {{HistoryStep::Load, plain, plain}, {HistoryStep::Load, first, first}, {HistoryStep::Load, second, second}},
            {{false, false}, {true, false}, {true, false}});
        ASSERT_FALSE(HasFatalFailure());
        asked.clear();
        log.clear();
        web->goBack();
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/first") == 2; }));
        std::vector<std::string> reports = {"fail " + first};
        if (throughLoad) {
            web->loadURL(server.url("/held"));
            ASSERT_TRUE(waitFor([&] { return server.requestsTo("/held") == 1; }));
            reports.push_back("fail " + server.url("/held"));
        }
        web->stopLoading();
        ASSERT_TRUE(waitFor([&] { return log.size() >= reports.size(); }));
        EXPECT_EQ(log, reports);
        EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title"), second + " plain");
        EXPECT_TRUE(waitFor([&] { return web->canGoBack() && !web->canGoForward(); }))
            << "back " << web->canGoBack() << ", forward " << web->canGoForward();
        take(web, {{HistoryStep::Back, "", first}, {HistoryStep::Back, "", plain}}, {{true, true}, {false, true}});
        closeView(web);
    }
}

// A load the game asked for still under way (a server that holds its page)
// on an entry of a data: URL after a file: a step back gives it way,
// reported failed, and goes to the file; canGoBack and canGoForward say
// what the engine's history holds, and the steps after it go where they
// say.
TEST_F(WebHistoryTest, AMoveOverALoadStillUnderWayOnADataEntryMovesOneEntry)
{
    e2dtest::TestHttpServer server;
    server.route("/slow", e2dtest::TestHttpServer::heldUntilStop());
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?g1";
    const std::string data = "data:text/html,<title>data_g</title><p>data_g</p>";
    const std::string slow = server.url("/slow");
    WebView* web = makeWebView();
    take(web, {{HistoryStep::Load, plain, plain}, {HistoryStep::Load, data, data}});
    ASSERT_FALSE(HasFatalFailure());
    log.clear();
    web->loadURL(slow);
    ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));
    // The load's decision taken, and the engine on its way.
    runFrames(60);
    take(web,
         {
             {HistoryStep::Back, "", plain, {}, {"fail " + slow, "finish " + plain}},
             {HistoryStep::Forward, "", data},
             {HistoryStep::Back, "", plain},
         },
         {{false, true}, {true, false}, {false, true}});
    EXPECT_EQ(evaluate(web, "history.length"), "2");
    walk(web, {});
}

// A step back whose page being left goes, by a link of its own, to the very
// URL of the step's entry as the engine begins the step there: the game's
// script holds the page still until the engine has been given the step,
// and the link is followed in the page's next task, which comes before or
// after the engine's word on the step. That navigation is the page's, not
// the step's: the step goes to its entry (started again in a fresh web
// process when the page stopped it) and the entry left stays ahead of it.
// Tried until the page's navigation came before the step started.
TEST_F(WebHistoryTest, ThePageBeingLeftGoingToTheStepsURLIsNotTheStep)
{
    e2dtest::TestHttpServer server;
    server.route("/a", e2dtest::TestHttpServer::html(page("#00ff00", "a")));
    server.route("/b", e2dtest::TestHttpServer::html(page("#0000ff", "b")));
    HeldAnswer held(server, "/hold");
    const std::string a = server.url("/a"), b = server.url("/b");
    const std::string hold = "var link = document.createElement('a'); link.href = '" + a +
                             "'; document.body.appendChild(link);"
                             "setTimeout(function () { link.click(); }, 0);" +
                             held.script() + " 1";
    const std::string stoppedFirst = "WebViewLinux: the load of '" + a +
                                     "' starts again in a fresh web process: the page being left stopped it "
                                     "before it started";
    WebView* web = makeWebView();
    take(web, {{HistoryStep::Load, a, a}, {HistoryStep::Load, b, b}});
    bool stopped = false;
    for (int attempt = 1; attempt <= 10 && !stopped && !HasFailure(); ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        if (attempt > 1)
            take(web, {{HistoryStep::Forward, "", b}}, {{true, false}});
        held.hold();
        bool sent = false;
        web->setOnShouldStartLoading([&](WebView* view, const std::string& url) {
            if (url == a && !sent) {
                sent = true;
                view->evaluateJS(hold, nullptr);
            }
            return true;
        });
        const std::size_t from = engineLogSize();
        log.clear();
        web->goBack();
        // The engine was given the step (the view names its entry's URL);
        // the page, held still, has yet to take it.
        ASSERT_TRUE(waitFor([&] { return nativeOf(web)->getCurrentURL() == a; }));
        held.letGo();
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log, std::vector<std::string>{"finish " + a});
        EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title + ' ' + history.length"), a + " a 2");
        EXPECT_TRUE(waitFor([&] { return !web->canGoBack() && web->canGoForward(); }))
            << "back " << web->canGoBack() << ", forward " << web->canGoForward();
        const std::vector<std::string> restarts = linesWith("starts again in a fresh web process", from);
        stopped = restarts == std::vector<std::string>{stoppedFirst};
    }
    EXPECT_TRUE(stopped) << "the page's navigation never came before the step started";
    walk(web, {{HistoryStep::Forward, "", b}}, {{true, false}});
}

// A page of a data: URL is an entry of the history as any other: back and
// forward go to it, and a reload loads it again, each reported once it is
// shown. The page's own navigation to a data: URL is still refused after
// the game's step onto one: asked about and allowed, it is not started
// (the view still names the data page once the page's web process has
// taken the answer and run the script sent after it, and three seconds
// later, when one started would long have been shown), and nothing is
// reported.
TEST_F(WebHistoryTest, BackForwardAndReloadGoToADataPageAsToAnyOther)
{
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?x1";
    const std::string data = "data:text/html,<title>data_one</title><p>data_one</p>";
    const std::string own = "data:text/html,<title>data_two</title>";
    WebView* web = makeWebView();
    take(web,
         {
             {HistoryStep::Load, plain, plain},
             {HistoryStep::Load, data, data},
             {HistoryStep::Back, "", plain},
             {HistoryStep::Forward, "", data},
             {HistoryStep::Reload, "", data},
             {HistoryStep::Back, "", plain},
             {HistoryStep::Forward, "", data},
         },
         {{false, false}, {true, false}, {false, true}, {true, false}, {true, false}, {false, true}, {true, false}});
    ASSERT_FALSE(HasFatalFailure());
    log.clear();
    asked.clear();
    evaluate(web, "location.href = '" + own + "'; 1");
    ASSERT_TRUE(waitFor([&] { return !asked.empty(); }));
    EXPECT_EQ(evaluate(web, "document.title"), "data_one");
    EXPECT_EQ(nativeOf(web)->getCurrentURL(), data);
    EXPECT_FALSE(waitFor([&] { return !log.empty() || nativeOf(web)->getCurrentURL() != data; }, 3.0))
        << nativeOf(web)->getCurrentURL();
    EXPECT_EQ(evaluate(web, "document.title"), "data_one");
    EXPECT_EQ(asked, std::vector<std::string>{own});
    EXPECT_EQ(log, std::vector<std::string>{});
    walk(web, {});
}

// A page that moves itself as it loads (it pushes an entry of its own when
// its entry holds no state, as one whose first load was stopped before its
// scripts ran): a step onto it is asked about with the entry's URL and
// reported once, finished, naming where the page then is, and canGoBack
// and canGoForward say where that is.
TEST_F(WebHistoryTest, AStepOntoAPageThatMovesItselfAsItLoadsNamesWhereItIs)
{
    e2dtest::TestHttpServer server;
    // Its first answer makes the entry and runs nothing; later ones move.
    const auto answers = std::make_shared<std::atomic<int>>(0);
    server.route("/mover", [answers](const e2dtest::TestHttpServer::Request&) {
        if (answers->fetch_add(1) == 0)
            return e2dtest::TestHttpServer::html("<title>still</title><body style='margin:0;background:#00ff00'>");
        return e2dtest::TestHttpServer::html(
            "<title>mover</title><body style='margin:0;background:#00ff00'><script>"
            "if (history.state === null) history.pushState(1, '', location.href + '&moved');</script>");
    });
    tree.write("plain.html", page("#0000ff", "plain"));
    const std::string plain = fileURL("plain.html") + "?m1";
    const std::string mover = server.url("/mover?m2");
    const std::string moved = mover + "&moved";
    WebView* web = makeWebView();
    walk(web,
         {
             {HistoryStep::Load, plain, plain},
             {HistoryStep::Load, mover, mover},
             {HistoryStep::Back, "", plain},
             {HistoryStep::Forward, "", moved, "", {}, {mover}},
             {HistoryStep::Back, "", mover},
             {HistoryStep::Forward, "", moved},
         },
         {{false, false}, {true, false}, {false, true}, {true, false}, {true, true}, {true, false}});
    closeView(web);
}

// A page stopped by the host for what it asked (its web process ended, its
// page failed) leaves its entries in the view's history: back, forward and
// a reload load them in a fresh web process, each reported once its page
// is shown, and canGoBack and canGoForward say what a move does.
TEST_F(WebHistoryTest, MovesOverTheEntriesOfAStoppedPageShowWhatTheyReport)
{
    struct Stop {
        const char* name;
        const char* script;
        // The page's URL after it, from the page's own.
        const char* fragment;
    };
    const Stop stops[] = {
        {"navigations past their budget", "for (var i = 0; i < 2000; i++) location.replace('#f'); 1", "#f"},
        {"titles past their budget", "for (var i = 0; i < 100; i++) document.title = 't' + i; 1", ""},
    };
    tree.write("plain.html", page("#0000ff", "plain"));
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        const std::string first = fileURL("plain.html") + "?s1";
        const std::string second = fileURL("plain.html") + "?s2";
        const std::string stopped = second + stop.fragment;
        WebView* web = makeWebView();
        take(web, {{HistoryStep::Load, first, first}, {HistoryStep::Load, second, second}});
        const std::size_t from = engineLogSize();
        log.clear();
        evaluate(web, stop.script);
        ASSERT_TRUE(waitFor([&] { return !linesWith("was stopped", from).empty() && !log.empty(); }));
        EXPECT_EQ(log, std::vector<std::string>{"fail " + stopped});
        walk(web,
             {
                 {HistoryStep::Back, "", first},
                 {HistoryStep::Forward, "", stopped},
                 {HistoryStep::Reload, "", stopped},
                 {HistoryStep::Back, "", first},
             },
             {{false, true}, {true, false}, {true, false}, {false, true}});
        closeView(web);
    }
}

// A reload while a step back is under way (its page held by the server):
// the step gives way, reported failed, and the reload loads the page shown
// again, not the entry the step was heading for; the view's history stays
// where that page is, so canGoForward is false and the next step back goes
// to the entry the given-up step was heading for.
TEST_F(WebHistoryTest, AReloadWhileAMoveIsUnderWayReloadsThePageShown)
{
    e2dtest::TestHttpServer server;
    server.route("/k1", e2dtest::TestHttpServer::html(page("#00ff00", "k1")));
    server.route("/k4", e2dtest::TestHttpServer::html(page("#0000ff", "k4")));
    // Its second request (the step back's) is held until the server stops.
    int k3Requests = 0;
    server.route("/k3", [&](const e2dtest::TestHttpServer::Request&) {
        return ++k3Requests == 2 ? e2dtest::TestHttpServer::heldUntilStop()
                                 : e2dtest::TestHttpServer::html(page("#ff0000", "k3"));
    });
    const std::string k1 = server.url("/k1"), k3 = server.url("/k3"), k4 = server.url("/k4");
    WebView* web = makeWebView();
    take(web, {{HistoryStep::Load, k1, k1}, {HistoryStep::Load, k3, k3}, {HistoryStep::Load, k4, k4}});
    log.clear();
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/k3") == 2; }));
    web->reload();
    ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"fail " + k3, "finish " + k4}));
    EXPECT_EQ(evaluate(web, "location.href"), k4);
    EXPECT_EQ(evaluate(web, "document.title"), "k4");
    EXPECT_EQ(server.requestsTo("/k4"), 2) << "the page shown is loaded again";
    EXPECT_TRUE(waitFor([&] { return web->canGoBack() && !web->canGoForward(); }))
        << "back " << web->canGoBack() << ", forward " << web->canGoForward();
    walk(web, {{HistoryStep::Back, "", k3}, {HistoryStep::Back, "", k1}}, {{true, true}, {false, true}});
}

// A reload right after a step back in the document shown (to the entry a
// page pushed its own after), the page's process busy in a script so the
// step is still on its way: the step gives way, reported failed, and the
// reload loads the page shown again, a fresh document at the pushed entry,
// reported finished naming it well within its time-out; canGoBack and
// canGoForward say where it stands.
TEST_F(WebHistoryTest, AReloadOverAStepInTheDocumentShownReloadsThePageShown)
{
    const std::string pusher = fileURL("pusher.html"), pushed = pusher + "?pushed";
    WebView* web = showPusher();
    ASSERT_TRUE(web);
    // Time-outs far shorter than the test's waits.
    WebViewLinux::setCleanRequestTimeout(5.0);
    evaluate(web, "window.kept = 1");
    asked.clear();
    log.clear();
    // Its answer comes once the step has been done.
    web->evaluateJS("var t = Date.now(); while (Date.now() - t < 3000) {}");
    web->goBack();
    ASSERT_TRUE(waitFor([&] { return !asked.empty(); }));
    // The answer to the step's question reaches the host first.
    runFrames(2);
    web->reload();
    ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
    runFrames(10);
    EXPECT_EQ(asked, (std::vector<std::string>{pusher, pushed}));
    EXPECT_EQ(log, (std::vector<std::string>{"fail " + pusher, "finish " + pushed}));
    EXPECT_EQ(evaluate(web, "location.href + ' ' + typeof window.kept"), pushed + " undefined")
        << "the page shown is loaded again";
    EXPECT_TRUE(linesWith("failed: it neither finished nor failed").empty());
    EXPECT_TRUE(waitFor([&] { return web->canGoBack() && !web->canGoForward(); }))
        << "back " << web->canGoBack() << ", forward " << web->canGoForward();
}

// A step back done in the document shown (to the entry a page pushed its
// own after) is over once reported: the page's own reload of that entry
// afterwards is the page's, reported as any of its loads is.
TEST_F(WebHistoryTest, APagesOwnLoadAfterAStepDoneInPlaceIsReported)
{
    const std::string pusher = fileURL("pusher.html"), pushed = pusher + "?pushed";
    WebView* web = showPusher();
    ASSERT_TRUE(web);
    log.clear();
    web->goBack();
    ASSERT_TRUE(waitForLog("finish " + pusher));
    asked.clear();
    log.clear();
    web->evaluateJS("location.reload()");
    ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{pusher});
    EXPECT_EQ(log, std::vector<std::string>{"finish " + pushed});
}

// A reload while a step back starts again in a fresh web process (the
// page being left stopped it as its page was asked for; its page is held
// by the server there): the step gives way, reported failed, and the
// reload loads the page shown again, not the step's entry, where the
// engine's history is left. Twice over, since what the engine says as the
// page being left's process ends races the step's start again.
TEST_F(WebHistoryTest, AReloadWhileAMoveStartsAgainReloadsThePageShown)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        e2dtest::TestHttpServer server;
        // Every request after the first is held until the server stops.
        std::atomic<int> firstRequests{0};
        server.route("/first", [&](const e2dtest::TestHttpServer::Request&) {
            return ++firstRequests == 1 ? e2dtest::TestHttpServer::html(page("#00ff00", "first"))
                                        : e2dtest::TestHttpServer::heldUntilStop();
        });
        server.route("/second", e2dtest::TestHttpServer::html(page("#0000ff", "second")));
        const std::string first = server.url("/first"), second = server.url("/second");
        WebView* web = makeWebView();
        take(web, {{HistoryStep::Load, first, first}, {HistoryStep::Load, second, second}});
        const std::size_t from = engineLogSize();
        log.clear();
        web->goBack();
        ASSERT_TRUE(waitFor([&] { return firstRequests == 2; }));
        web->evaluateJS("window.stop()");
        ASSERT_TRUE(waitFor([&] { return firstRequests == 3; }));
        EXPECT_EQ(linesWith("starts again in a fresh web process", from),
                  std::vector<std::string>{"WebViewLinux: the load of '" + first +
                                           "' starts again in a fresh web process: the page being left cancelled it"});
        web->reload();
        ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
        EXPECT_EQ(log, (std::vector<std::string>{"fail " + first, "finish " + second}));
        EXPECT_EQ(evaluate(web, "location.href + ' ' + document.title"), second + " second");
        EXPECT_TRUE(waitFor([&] { return web->canGoBack() && !web->canGoForward(); }))
            << "back " << web->canGoBack() << ", forward " << web->canGoForward();
        closeView(web);
    }
}

} // namespace
} // namespace e2d
