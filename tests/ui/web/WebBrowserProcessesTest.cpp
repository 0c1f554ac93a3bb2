// The web view's browser as processes: the view's host and every process
// the engine starts below it, run in the real engine. Together they are held
// to the view's memory limit, whichever of them a page grows; they run below
// the game's priority, and a page keeping more processors busy than it may
// is stopped; none of them outlives the game, even one killed outright;
// what the engine writes goes into the host's own folder and goes with it.
// Refused navigations are logged a line a second with their count, and
// frames dropped inside shadow roots count towards a web process's life.

#include "ui/web/WebViewFixture.h"

#include "fixtures/ImageFixtures.h"
#include "platform/linux/ScopedEnv.h"
#include "platform/linux/webview-host/WebNavigationBudget.h"
#include "platform/linux/webview-tether/TetherContract.h"
#include "support/ChildEnvironment.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"
#include "support/WebProcesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2d {
namespace {

using namespace webtest;

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMiB = std::size_t(1) << 20;

// The nice value of every thread of a process.
std::vector<int> threadNiceValues(int pid)
{
    std::vector<int> values;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = ::opendir(tasks.c_str());
    if (!folder)
        return values;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state, then fields 4 to 19; the nice value is 19th.
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 19 && fields >> field; ++i)
            if (i == 19)
                values.push_back(std::atoi(field.c_str()));
    }
    ::closedir(folder);
    return values;
}

// A process's state as /proc says ('R', 'S', 'T' stopped, 'Z' ended and
// not reaped, ...); 0 once it is gone.
char processState(int pid)
{
    test::ProcessEntry process;
    return test::readProcess(pid, process) ? process.state : 0;
}

bool processGoneOrDead(int pid)
{
    const char state = processState(pid);
    return state == 0 || state == 'Z' || state == 'X';
}

// The entries of a folder whose names start with `prefix`.
std::vector<std::string> entriesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return names;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

// While it lives, the browser's fresh web processes hold still for five
// seconds (tests/ui/web/preload/SlowFirstAnswer.cpp): once each has named
// itself or, given a mark, when its page first asks for a URL holding it.
class SlowFirstWork {
public:
    explicit SlowFirstWork(const char* workMark = "")
        : _sanitizer("ASAN_OPTIONS", withoutLinkOrderCheck().c_str()),
          _preload("LD_PRELOAD", E2D_TEST_SLOW_FIRST_ANSWER_PATH), _slow("E2D_TEST_SLOW_FIRST_ANSWER_MS", "5000"),
          _mark("E2D_TEST_SLOW_WORK_MARK", workMark)
    {
    }

private:
    // The host, which runs under the address sanitizer, takes the
    // preloaded library as well.
    static std::string withoutLinkOrderCheck()
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        return (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    }

    test::ScopedEnv _sanitizer;
    test::ScopedEnv _preload;
    test::ScopedEnv _slow;
    test::ScopedEnv _mark;
};

class WebBrowserProcessesTest : public WebViewTest {
protected:
    // A fresh view showing `html`, its load reported.
    WebView* viewShowing(const std::string& html)
    {
        waitForEarlierProcessesToEnd();
        log.clear();
        WebView* web = makeWebView();
        web->loadHTMLString(html);
        EXPECT_TRUE(waitFor([&] { return !log.empty(); }));
        return web;
    }

    // The view's page loads again after it was stopped, in fresh processes.
    void expectTheNextLoadWorks(WebView* web)
    {
        log.clear();
        web->loadHTMLString("<title>after</title><p>after</p>");
        ASSERT_TRUE(waitFor([&] { return !log.empty(); }));
        EXPECT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        EXPECT_EQ(evaluate(web, "document.title + ' ' + (6 * 7)"), "after 42");
    }

    // What lines a second for each reason stand for: each line holding
    // `whole` one and the count after " (and ", each holding `alone` the
    // count before it.
    static std::size_t countedIn(const std::vector<std::string>& lines, const std::string& whole,
                                 const std::string& alone)
    {
        std::size_t counted = 0;
        for (const std::string& line : lines) {
            const std::size_t more = line.find(" (and ");
            const std::size_t held = line.find(alone);
            if (line.find(whole) != std::string::npos)
                counted += 1 + (more != std::string::npos ? std::strtoul(line.c_str() + more + 6, nullptr, 10) : 0);
            else if (held != std::string::npos)
                counted += std::strtoul(line.c_str() + line.rfind(' ', held - 1) + 1, nullptr, 10);
        }
        return counted;
    }
};

// Pages that grow the browser's network process rather than their own
// (the bytes of the blobs a page makes live there): blobs kept, and blob
// URLs never revoked, as a download page may leave them. Each is stopped
// once the host and the processes below it together pass the limit, with
// the reason; what the page held goes with it, and the next load works. At
// the least limit a plain page runs on.
TEST_F(WebBrowserProcessesTest, TheBrowsersProcessesTogetherAreHeldToTheMemoryLimit)
{
    {
        SCOPED_TRACE("a plain page at the least limit");
        test::ScopedEnv limit("E2D_WEBVIEW_MEMORY_MB", std::to_string(WebViewLinux::kMinMemoryLimitMB).c_str());
        WebView* web = viewShowing("<title>plain</title><p id='line'>0</p><script>var n = 0;"
                                   "setInterval(function () { line.textContent = String(n++); }, 16);</script>");
        const std::string url = nativeOf(web)->getCurrentURL();
        EXPECT_EQ(log, (std::vector<std::string>{"finish " + url}));
        // Past the looks of two watches (its web process's, its host's).
        waitFor([] { return false; }, 3.0);
        EXPECT_EQ(log, (std::vector<std::string>{"finish " + url}));
        closeView(web);
    }
    constexpr unsigned kLimitMB = 384;
    test::ScopedEnv limit("E2D_WEBVIEW_MEMORY_MB", std::to_string(kLimitMB).c_str());
    // The page's main thread, busy making blobs, may answer slowly on a
    // busy machine; here only its memory is to stop it.
    WebViewLinux::setScriptTimeout(60.0);
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"blobs kept", "var kept = []; setInterval(function () {"
                       "kept.push(new Blob([new Uint8Array(16 << 20)])); }, 50);"},
        {"blob URLs never revoked", "setInterval(function () {"
                                    "URL.createObjectURL(new Blob([new Uint8Array(4 << 20)])); }, 50);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = engineLogSize();
        WebView* web = viewShowing(std::string("<title>blobs</title><p>blobs</p><script>") + c.script + "</script>");
        const std::string url = nativeOf(web)->getCurrentURL();
        const int host = nativeOf(web)->hostPid();
        ASSERT_GT(host, 0);
        std::size_t most = 0, networkMost = 0;
        // For as long as the page grows the browser (slowly on a busy
        // machine), up to three times the limit: one that does not hold
        // cannot take the machine's memory.
        waitWhileProgressing(
            [&] {
                std::size_t network = 0;
                most = std::max(most, test::browserBytes(host, &network));
                networkMost = std::max(networkMost, network);
                return logHas("fail " + url) || most > 3 * kLimitMB * kMiB;
            },
            [&] { return most / kMiB; });
        ASSERT_TRUE(logHas("fail " + url)) << "the browser grew to " << most / kMiB << " MB (its network process "
                                           << networkMost / kMiB << " MB) and went on";
        const std::vector<std::string> why =
            linesWith("the page '" + url + "' was stopped: its browser's processes passed the memory limit of " +
                          std::to_string(kLimitMB) + " MB (E2D_WEBVIEW_MEMORY_MB) with ",
                      from);
        ASSERT_EQ(why.size(), 1u);
        EXPECT_NE(why.front().find("network process"), std::string::npos) << why.front();
        // Looked at twice a second, as the page adds up to 320 MB a second.
        EXPECT_LT(most, (kLimitMB + 400) * kMiB) << most / kMiB << " MB";
        EXPECT_GT(networkMost, 128 * kMiB) << "the page grew its network process";
        // What the page kept went with its web process.
        EXPECT_TRUE(waitFor([&] { return test::browserBytes(host) < kLimitMB * kMiB; }, 10.0))
            << test::browserBytes(host) / kMiB << " MB";
        expectTheNextLoadWorks(web);
        closeView(web);
    }
}

// Spinning workers: sixteen dedicated ones, and sixteen shared ones. The
// page's main thread stays free and answers the host's watch, so only the
// processor time its processes keep busy can tell; the page is stopped with
// that reason, and the next load runs free of them. Every thread of the
// page's web process runs below the game's priority, the host's and the
// network process's at it, and a page animating at each frame is never
// stopped.
TEST_F(WebBrowserProcessesTest, TheBrowserRunsBelowTheGameAndAPageKeepingProcessorsBusyIsStopped)
{
    const int gameNice = ::getpriority(PRIO_PROCESS, 0);
    const int pageNice = std::min(19, gameNice + 5);
    {
        SCOPED_TRACE("a page animating at each frame");
        WebView* web = viewShowing(
            "<title>animated</title><div id='box' style='width:20px;height:20px;background:#f00'></div><script>"
            "var t = 0; function step() { t++; box.style.transform = 'translate(' + (t % 60) + 'px,0)';"
            "document.body.style.background = 'hsl(' + (t % 360) + ',50%,50%)'; requestAnimationFrame(step); }"
            "requestAnimationFrame(step);</script>");
        const std::string url = nativeOf(web)->getCurrentURL();
        const int host = nativeOf(web)->hostPid();
        std::vector<test::ProcessEntry> browser = test::descendantsOf(host);
        browser.push_back(test::ProcessEntry{host, 0, 'S', "host"});
        ASSERT_GE(browser.size(), 3u) << "the host, its web and network processes";
        for (const test::ProcessEntry& process : browser) {
            const int expected = process.name.rfind("WPEWebProcess", 0) == 0 ? pageNice : gameNice;
            const std::vector<int> values = threadNiceValues(process.pid);
            EXPECT_FALSE(values.empty()) << process.name;
            EXPECT_TRUE(std::all_of(values.begin(), values.end(), [&](int nice) { return nice == expected; }))
                << process.name << "'s threads run at " << ::testing::PrintToString(values) << ", not " << expected;
        }
        // Longer than the window its processor time is looked at over.
        waitFor([] { return false; }, 12.0);
        EXPECT_EQ(log, (std::vector<std::string>{"finish " + url}));
        closeView(web);
    }
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"sixteen workers", "for (var i = 0; i < 16; i++) new Worker(URL.createObjectURL("
                            "new Blob(['while (true) {}'], { type: 'text/javascript' })));"},
        {"sixteen shared workers", "for (var i = 0; i < 16; i++) new SharedWorker(URL.createObjectURL("
                                   "new Blob(['while (true) {} // ' + i], { type: 'text/javascript' })));"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t from = engineLogSize();
        WebView* web = viewShowing("<title>spinning</title><p>spinning</p>");
        const std::string url = nativeOf(web)->getCurrentURL();
        log.clear();
        // Started once the script has answered, so the page's answer does
        // not race its stop on a busy machine.
        EXPECT_EQ(evaluate(web, std::string("setTimeout(function () {") + c.script + "}, 0); 6 * 7"), "42");
        ASSERT_TRUE(waitFor([&] { return logHas("fail " + url); }, 60.0));
        const std::vector<std::string> why = linesWith("the page '" + url + "' was stopped: its processes kept ", from);
        ASSERT_EQ(why.size(), 1u);
        EXPECT_NE(why.front().find(" processors busy over the last 10 s (running or waiting to run), more than 4: "
                                   "threads that keep spinning"),
                  std::string::npos)
            << why.front();
        expectTheNextLoadWorks(web);
        closeView(web);
    }
}

// This test program run again as the game, in a process of its own: it
// runs the test `test` alone with `variables` set besides the caller's
// (TMPDIR replaced), its output in `gameLog`, and says on its file 3 that
// it is ready. Whether the game ran is left to the caller.
pid_t startGame(const std::string& test, std::vector<std::string> variables, const std::string& gameLog, int& report)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    variables.push_back("E2D_WEB_GAME_REPORT_FD=3");
    test::ChildEnvironment env(std::move(variables), {"TMPDIR=", "GTEST_"});
    std::string filter = "--gtest_filter=WebBrowserProcessesTest." + test;
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, gameLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t game = 0;
    const int spawned = ::posix_spawn(&game, exe, &actions, nullptr, argv, env.get());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return -1;
    }
    report = pipeEnds[0];
    return game;
}

// The line the game says once it is ready (a busy machine starts it
// slowly); empty when it ended or said nothing within two minutes. Closes
// `report`.
std::string readyLine(int report)
{
    pollfd ready{report, POLLIN, 0};
    char line[64] = {};
    ssize_t got = 0;
    if (::poll(&ready, 1, 120000) == 1)
        got = ::read(report, line, sizeof(line) - 1);
    ::close(report);
    return got > 0 ? std::string(line, static_cast<std::size_t>(got)) : std::string();
}

// The game killed outright (SIGKILL) while its page spins in a worker and in
// its main thread (the script time-out made long, so nothing stops the page
// first): the host goes with the game, and every process below it goes with
// the host within a second or two, however busy. The host's folder stays
// behind until the next host starts, which removes it.
TEST_F(WebBrowserProcessesTest, NothingOfTheBrowserOutlivesTheGame)
{
    if (const char* reportFd = std::getenv("E2D_WEB_GAME_REPORT_FD")) {
        const int report = std::atoi(reportFd);
        WebViewLinux::setScriptTimeout(600.0);
        WebView* web = viewShowing("<title>spinning</title><script>new Worker(URL.createObjectURL("
                                   "new Blob(['while (true) {}'], { type: 'text/javascript' })));</script>");
        ASSERT_EQ(log.front().rfind("finish ", 0), 0u);
        EXPECT_EQ(evaluate(web, "setTimeout(function () { while (true) {} }, 100); 0"), "0");
        ASSERT_EQ(::write(report, "ready\n", 6), 6);
        // Until it is killed.
        waitFor([] { return false; }, 120.0);
        _exit(1);
    }
    test::TempTree temp;
    const std::string gameTemp = temp.root().substr(0, temp.root().size() - 1);
    const std::string gameLog = tree.path("game.log");
    int report = -1;
    const pid_t game = startGame("NothingOfTheBrowserOutlivesTheGame", {"TMPDIR=" + gameTemp}, gameLog, report);
    ASSERT_GT(game, 0);
    const bool said = readyLine(report) == "ready\n";
    if (!said)
        ::kill(game, SIGKILL);
    std::vector<test::ProcessEntry> browser = test::descendantsOf(game);
    const std::vector<std::string> folders = entriesStartingWith(gameTemp, "e2d-webview-host-");
    ::kill(game, SIGKILL);
    ASSERT_EQ(::waitpid(game, nullptr, 0), game);
    const auto killed = Clock::now();
    ASSERT_TRUE(said) << "the game never said its page spins: " << test::TempTree::read(gameLog);
    std::vector<std::string> names;
    for (const test::ProcessEntry& process : browser)
        names.push_back(process.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"WPENetworkProce", "WPEWebProcess", "e2d-webview-hos"}));
    // Bounded waits on what the kernel did; two seconds at most.
    while (Clock::now() - killed < std::chrono::seconds(2) &&
           !std::all_of(browser.begin(), browser.end(),
                        [](const test::ProcessEntry& process) { return processGoneOrDead(process.pid); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const test::ProcessEntry& process : browser)
        EXPECT_TRUE(processGoneOrDead(process.pid)) << process.name << " outlived the game by 2 s";

    // The killed host's folder is removed by the next host.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(test::TempTree::exists(gameTemp + "/" + folders.front()));
    test::ScopedEnv tmp("TMPDIR", gameTemp.c_str());
    WebView* web = viewShowing("<title>next</title>");
    EXPECT_EQ(log.front().rfind("finish ", 0), 0u);
    EXPECT_FALSE(test::TempTree::exists(gameTemp + "/" + folders.front()));
    EXPECT_TRUE(logged("removed the folders left by web view hosts that were killed: 1"));
    closeView(web);
}

// A game that ends as games do (exit, its view still showing a page served
// over HTTP with a picture beside its text, a script answered), and one
// that closes its view as it ends, its host held up (stopped) on its way
// out: the host's folder goes with the host before the game is gone,
// whatever the host was doing.
TEST_F(WebBrowserProcessesTest, TheHostsFolderGoesWhenTheGameEnds)
{
    if (const char* reportFd = std::getenv("E2D_WEB_GAME_REPORT_FD")) {
        const int report = std::atoi(reportFd);
        const std::string url = std::getenv("E2D_WEB_GAME_PAGE");
        const bool closing = std::string(std::getenv("E2D_WEB_GAME_END")) == "closed";
        WebView* web = makeWebView();
        web->loadURL(url);
        ASSERT_TRUE(waitForLog("finish " + url)) << ::testing::PrintToString(log);
        EXPECT_EQ(evaluate(web, "document.title + ' ' + document.images[0].naturalWidth"), "served 16");
        const std::string ready = "ready " + std::to_string(nativeOf(web)->hostPid()) + "\n";
        ASSERT_EQ(::write(report, ready.data(), ready.size()), static_cast<ssize_t>(ready.size()));
        if (closing) {
            const int host = nativeOf(web)->hostPid();
            ASSERT_EQ(::kill(host, SIGSTOP), 0);
            ASSERT_TRUE(waitFor([host] { return processState(host) == 'T'; }));
            closeView(web);
        }
        std::exit(0);
    }
    e2dtest::TestHttpServer server;
    server.route("/page", [](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.headers = {{"Content-Type", "text/html"}};
        response.body = "<title>served</title><p>a picture beside the text</p><img src='/picture.png'>";
        return response;
    });
    const fixtures::Bytes png = fixtures::png(fixtures::pattern(16, 16, 4));
    server.route("/picture.png", [&png](const e2dtest::TestHttpServer::Request&) {
        e2dtest::TestHttpServer::Response response;
        response.headers = {{"Content-Type", "image/png"}};
        response.body.assign(png.begin(), png.end());
        return response;
    });
    for (const char* end : {"alive", "closed"}) {
        SCOPED_TRACE(std::string("the view ") + end + " as the game ends");
        test::TempTree temp;
        const std::string gameTemp = temp.root().substr(0, temp.root().size() - 1);
        const std::string gameLog = tree.path(std::string("game-") + end + ".log");
        int report = -1;
        const pid_t game = startGame(
            "TheHostsFolderGoesWhenTheGameEnds",
            {"TMPDIR=" + gameTemp, "E2D_WEB_GAME_PAGE=" + server.url("/page"), std::string("E2D_WEB_GAME_END=") + end},
            gameLog, report);
        ASSERT_GT(game, 0);
        const std::string ready = readyLine(report);
        const int host = ready.rfind("ready ", 0) == 0 ? std::atoi(ready.c_str() + 6) : 0;
        const std::vector<std::string> folders = entriesStartingWith(gameTemp, "e2d-webview-host-");
        // Its end, waited for up to two minutes.
        int status = -1;
        const auto deadline = Clock::now() + std::chrono::minutes(2);
        while (::waitpid(game, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(game, SIGKILL);
                ::waitpid(game, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(host, 0) << "the game never said it was ready: " << test::TempTree::read(gameLog);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the game ended with " << status << ": " << test::TempTree::read(gameLog);
        EXPECT_EQ(folders.size(), 1u);
        EXPECT_TRUE(processGoneOrDead(host));
        EXPECT_TRUE(entriesStartingWith(gameTemp, "").empty())
            << ::testing::PrintToString(entriesStartingWith(gameTemp, ""));
    }
}

// The host told to end by a signal while its page shows and a load of the
// game's is under way, by whoever sends it: the game's end of a host that
// does not leave (SIGTERM, the one the game sends), a terminal's interrupt,
// which reaches the game's whole process group (SIGINT), a session's end
// (SIGHUP). One line of the host's says it was told to end, naming the page
// shown (not the load under way), and none says its web process ended
// unexpectedly; its folder goes with it.
TEST_F(WebBrowserProcessesTest, TheHostsFolderGoesWhenTheHostIsToldToEnd)
{
    e2dtest::TestHttpServer server;
    server.route("/held", e2dtest::TestHttpServer::heldUntilStop());
    for (const int signal : tether::kHostEndSignals) {
        SCOPED_TRACE(::strsignal(signal));
        test::TempTree temp;
        const std::string tempFolder = temp.root().substr(0, temp.root().size() - 1);
        test::ScopedEnv tmpVariable("TMPDIR", tempFolder.c_str());
        WebView* web = viewShowing("<title>told to end</title>");
        ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
        const std::string shown = nativeOf(web)->getCurrentURL();
        const int host = nativeOf(web)->hostPid();
        ASSERT_GT(host, 0);
        EXPECT_EQ(entriesStartingWith(tempFolder, "e2d-webview-host-").size(), 1u);
        const std::size_t from = engineLogSize();
        const std::size_t asked = server.requests().size();
        web->loadURL(server.url("/held"));
        ASSERT_TRUE(waitFor([&] { return server.requests().size() > asked; }));
        ASSERT_EQ(::kill(host, signal), 0);
        // Reaped by the view once it has ended.
        ASSERT_TRUE(waitFor([host] { return processGone(host); }));
        EXPECT_TRUE(entriesStartingWith(tempFolder, "").empty())
            << ::testing::PrintToString(entriesStartingWith(tempFolder, ""));
        const std::vector<std::string> told = linesWith("was told to end", from);
        ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(linesWith("", from));
        EXPECT_NE(told.front().find("the page '" + shown + "' ends: the web view's host was told to end (SIG" +
                                    ::sigabbrev_np(signal) + ")"),
                  std::string::npos)
            << told.front();
        EXPECT_TRUE(linesWith("its web process ended unexpectedly", from).empty())
            << ::testing::PrintToString(linesWith("its web process ended unexpectedly", from));
        closeView(web);
    }
}

// A fresh web process that answers nothing for its first seconds, as one
// on a fresh machine does while it builds what the engine builds once (its
// font caches; played here by a library preloaded into the browser's
// processes, which holds the process still once it has named itself): it
// is no page stuck in a script, and its page loads and finishes, with no
// line saying it was stopped. A page that then loops is stopped within the
// script time-out.
TEST_F(WebBrowserProcessesTest, AFreshWebProcessSlowToAnswerAtFirstIsNotStopped)
{
    WebViewLinux::setScriptTimeout(2.0);
    const SlowFirstWork slow;
    const std::size_t from = engineLogSize();
    WebView* web = viewShowing("<title>slow</title><p>slow</p>");
    const std::string url = nativeOf(web)->getCurrentURL();
    EXPECT_EQ(log, std::vector<std::string>{"finish " + url});
    EXPECT_EQ(evaluate(web, "document.title"), "slow");
    EXPECT_TRUE(linesWith("was stopped", from).empty()) << ::testing::PrintToString(linesWith("", from));
    log.clear();
    web->evaluateJS("setTimeout(function () { while (true) {} }, 100)");
    ASSERT_TRUE(waitFor([&] { return logHas("fail " + url); }));
    EXPECT_TRUE(logged("the page '" + url + "' was stopped: its web process gave no answer within 2.0 s"));
    closeView(web);
}

// A fresh web process that answers and then does its first work slowly
// while its first page still loads (as one on a fresh machine lays out its
// first page and builds its font caches; played by the preloaded library,
// which holds the process still as the page asks for a marked image, which
// it does once the process has answered the game's script): it is no page stuck in a
// script, however short the script time-out. Nor is a fresh process that a
// page moved to from another site's process as it loaded (a process that
// never names itself), the process it left gone: the signs of life it gives
// before its page's load ends tell nothing of its first work.
TEST_F(WebBrowserProcessesTest, AFreshWebProcessSlowInItsFirstLoadAfterAnsweringIsNotStopped)
{
    WebViewLinux::setScriptTimeout(2.0);
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "a page that moved to it from another site" : "the first page of the view");
        e2dtest::TestHttpServer server, before(2);
        before.route("/before", e2dtest::TestHttpServer::html("<title>before</title>"));
        server.route("/held", e2dtest::TestHttpServer::heldUntilStop());
        server.route("/slow-first-work", e2dtest::TestHttpServer::html(""));
        // The page asks for the image once the game has answered it: a game's
        // script held still would be one that does not return.
        server.route("/page", e2dtest::TestHttpServer::html(
                                  "<title>first</title><img src='/held'><script>var asked = setInterval(function () "
                                  "{ if (document.title == 'go') { clearInterval(asked); "
                                  "new Image().src = '/slow-first-work'; } }, 20)</script>"));
        const SlowFirstWork slow("slow-first-work");
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        std::vector<int> left;
        if (moved) {
            web->loadURL(before.url("/before"));
            ASSERT_TRUE(waitForLog("finish " + before.url("/before")));
            left = webProcessChildren();
        }
        log.clear();
        const std::size_t from = engineLogSize();
        web->loadURL(server.url("/page"));
        const auto asked = [&](const char* path) {
            const std::vector<e2dtest::TestHttpServer::Request> requests = server.requests();
            return std::any_of(
                requests.begin(), requests.end(),
                [path](const e2dtest::TestHttpServer::Request& request) { return request.path == path; });
        };
        // The page still loads (its image held) and its process has answered.
        ASSERT_TRUE(waitFor([&] { return asked("/held"); }));
        if (moved) {
            ASSERT_TRUE(waitFor([&] { return std::all_of(left.begin(), left.end(), processGone); }));
            // Signs of life asked meanwhile, and answered.
            const Clock::time_point until = Clock::now() + std::chrono::milliseconds(1500);
            waitFor([&] { return Clock::now() >= until; });
        }
        EXPECT_EQ(evaluate(web, "document.title + ' ' + (6 * 7)"), "first 42");
        EXPECT_EQ(evaluate(web, "document.title = 'go'"), "go");
        // Asked for once the process moves again.
        ASSERT_TRUE(waitFor([&] { return asked("/slow-first-work"); }))
            << ::testing::PrintToString(linesWith("", from));
        EXPECT_EQ(evaluate(web, "6 * 7"), "42");
        EXPECT_TRUE(linesWith("was stopped", from).empty()) << ::testing::PrintToString(linesWith("", from));
        EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
        closeView(web);
    }
}

// A fresh web process's first page that spins as soon as the game acts on
// its finished load (here the game widens the view as it hears of it, and
// the page's resize handler never returns): the process was asked for a sign
// of life as the load ended, ahead of what the game sent, and answered it, so
// it is stopped within the script time-out, not given the start's.
TEST_F(WebBrowserProcessesTest, AFreshPageSpinningAsTheGameActsOnItsFinishedLoadIsStoppedAtTheScriptTimeOut)
{
    WebViewLinux::setScriptTimeout(2.0);
    waitForEarlierProcessesToEnd();
    const std::size_t from = engineLogSize();
    WebView* web = makeWebView();
    web->setOnDidFinishLoading([this](WebView* sender, const std::string& url) {
        log.push_back("finish " + url);
        sender->setContentSize(Size(120, 60));
    });
    web->loadHTMLString("<title>spins</title><script>addEventListener('resize', function () {"
                        "if (innerWidth > 110) while (true) {} });</script>");
    // Bounds of failure only: the start's time is a minute.
    ASSERT_TRUE(waitFor([&] { return !linesWith("was stopped", from).empty(); }, 50.0))
        << ::testing::PrintToString(linesWith("", from));
    const std::vector<std::string> stopped = linesWith("was stopped", from);
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
    EXPECT_EQ(stopped, std::vector<std::string>{"WebViewLinux: the page '" + log.front().substr(7) +
                                                "' was stopped: its web process gave no answer within 2.0 s; the "
                                                "next load starts another web process"});
    closeView(web);
}

// A page that moved to another site's web process as it loaded (a process
// that never names itself to the host), the first process gone: it spins,
// and is stopped within the script time-out, as a page in the process it
// started in is. So is one busy in its load handler for longer than a
// sign of life's period (one is asked of the new process then and answered
// only as the load ends) and spinning right after: the process answering
// what was asked since its page committed holds it.
TEST_F(WebBrowserProcessesTest, APageThatMovedToAnotherSitesProcessIsStoppedAtTheScriptTimeOut)
{
    struct Shape {
        const char* name;
        const char* page;
        // What the game has the page run once its load is reported.
        const char* script;
    };
    const Shape shapes[] = {
        {"spinning once the game asks", "<title>second</title>", "setTimeout(function () { while (true) {} }, 100)"},
        {"busy in its load handler, then spinning",
         "<title>second</title><script>addEventListener('load', function () {"
         "for (var t = Date.now(); Date.now() - t < 1500;) {}"
         "setTimeout(function () { while (true) {} }, 0); });</script>",
         nullptr},
    };
    WebViewLinux::setScriptTimeout(2.0);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        e2dtest::TestHttpServer first(1), second(2);
        first.route("/first", e2dtest::TestHttpServer::html("<title>first</title>"));
        second.route("/second", e2dtest::TestHttpServer::html(shape.page));
        waitForEarlierProcessesToEnd();
        WebView* web = makeWebView();
        web->loadURL(first.url("/first"));
        ASSERT_TRUE(waitForLog("finish " + first.url("/first")));
        const std::vector<int> before = webProcessChildren();
        ASSERT_EQ(before.size(), 1u);
        const std::string moved = second.url("/second");
        const std::size_t from = engineLogSize();
        web->loadURL(moved);
        ASSERT_TRUE(waitForLog("finish " + moved));
        ASSERT_TRUE(waitFor([&] { return processGone(before.front()); })) << "the page stayed in its process";
        if (shape.script) {
            EXPECT_EQ(evaluate(web, "document.title"), "second");
            web->evaluateJS(shape.script);
        }
        // Bounds of failure only: the start's time is a minute.
        ASSERT_TRUE(waitFor([&] { return !linesWith("was stopped", from).empty(); }, 50.0))
            << ::testing::PrintToString(linesWith("", from));
        EXPECT_EQ(linesWith("was stopped", from),
                  std::vector<std::string>{"WebViewLinux: the page '" + moved +
                                           "' was stopped: its web process gave no answer within 2.0 s; the next "
                                           "load starts another web process"});
        closeView(web);
    }
}

// A page that plays media (GStreamer starts in its web process and writes
// its plugin registry) and fetches: with HOME a fresh folder, nothing
// appears in it; what the engine wrote is in the host's own folder in the
// temporary folder, which goes when the view closes.
TEST_F(WebBrowserProcessesTest, WhatTheEngineWritesGoesWithItsHost)
{
    test::TempTree home, temp;
    const std::string tempFolder = temp.root().substr(0, temp.root().size() - 1);
    test::ScopedEnv homeVariable("HOME", home.root().c_str());
    test::ScopedEnv tmpVariable("TMPDIR", tempFolder.c_str());
    WebView* web = viewShowing("<title>media</title><script>var played = new Audio().canPlayType('audio/wav');"
                               "var fetched = fetch('http://127.0.0.1:9/').then(function () { return 'yes'; },"
                               "function () { return 'no'; });</script>");
    ASSERT_EQ(log.front().rfind("finish ", 0), 0u) << log.front();
    EXPECT_EQ(evaluate(web, "typeof played"), "string");
    EXPECT_TRUE(entriesStartingWith(home.root(), "").empty())
        << ::testing::PrintToString(entriesStartingWith(home.root(), ""));
    const std::vector<std::string> folders = entriesStartingWith(tempFolder, "e2d-webview-host-");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(test::TempTree::exists(tempFolder + "/" + folders.front() + "/gstreamer-registry.bin"));
    closeView(web);
    EXPECT_TRUE(waitFor([] { return test::webViewHosts().empty(); }, 15.0));
    EXPECT_TRUE(entriesStartingWith(tempFolder, "").empty());
    EXPECT_TRUE(entriesStartingWith(home.root(), "").empty());
}

// A page refusing itself fifty navigations a second (to a file outside the
// resources): a line a second, the first naming its URL, each with the
// count of those it stands for, and every refusal counted.
TEST_F(WebBrowserProcessesTest, RefusedNavigationsAreLoggedOnceASecondWithTheirCount)
{
    constexpr std::size_t kRefusals = 150;
    tree.write("refusing.html", "<title>refusing</title><script>var n = 0; function refuse(count) {"
                                "var timer = setInterval(function () {"
                                "location.href = 'file:///etc/hostname?' + (n++);"
                                "if (n === count) clearInterval(timer); }, 20); return 0; }</script>");
    WebView* web = makeWebView();
    web->loadFile("refusing.html");
    ASSERT_TRUE(waitForLog("finish " + fileURL("refusing.html")));
    log.clear();
    const std::size_t from = engineLogSize();
    EXPECT_EQ(evaluate(web, "refuse(" + std::to_string(kRefusals) + ")"), "0");
    const auto started = Clock::now();
    ASSERT_TRUE(waitForLog("fail file:///etc/hostname?" + std::to_string(kRefusals - 1)));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A navigation made while the one before is still to be decided takes
    // its place (a busy machine runs two of the page's timers at once).
    const std::size_t refused = log.size();
    EXPECT_GT(refused, kRefusals / 2);
    // Lines with a count held back go out once their second is over.
    std::size_t counted = 0;
    std::vector<std::string> lines;
    waitFor(
        [&] {
            lines = linesWith("refused", from);
            counted = countedIn(lines, "' is refused: ", " more navigations were refused in the last second: ");
            return counted >= refused;
        },
        10.0);
    EXPECT_EQ(counted, refused) << ::testing::PrintToString(lines);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(seconds) + 3)
        << seconds << " s: " << ::testing::PrintToString(lines);
    EXPECT_NE(lines.front().find("a navigation to 'file:///etc/hostname?0' is refused: files are reached only inside"),
              std::string::npos)
        << lines.front();
}

// A page reloading itself twenty times a second, each reload cut short by
// the next (its server answers after 300 ms): every reload the game allowed
// and the next cut short is reported failed, and the lines saying why come
// a second at most for each reason, with their count.
TEST_F(WebBrowserProcessesTest, APagesOwnFailedLoadsAreLoggedOnceASecondWithTheirCount)
{
    constexpr int kReloads = 60;
    e2dtest::TestHttpServer server;
    server.route("/reloading", [](const e2dtest::TestHttpServer::Request&) {
        return e2dtest::TestHttpServer::html(
            "<title>reloading</title><script>var n = 0; function reload(count) {"
            "var timer = setInterval(function () { if (n === count) { clearInterval(timer); return; }"
            "n++; location.reload(); }, 50); return 0; }</script>",
            300);
    });
    const std::string url = server.url("/reloading");
    WebView* web = makeWebView();
    web->loadURL(url);
    ASSERT_TRUE(waitForLog("finish " + url));
    log.clear();
    const std::size_t from = engineLogSize();
    EXPECT_EQ(evaluate(web, "reload(" + std::to_string(kReloads) + ")"), "0");
    const auto started = Clock::now();
    // The last reload, cut short by none, shows the page again.
    ASSERT_TRUE(waitForLog("finish " + url));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::size_t failed = static_cast<std::size_t>(std::count(log.begin(), log.end(), "fail " + url));
    EXPECT_GT(failed, static_cast<std::size_t>(kReloads / 2));
    std::size_t counted = 0;
    std::vector<std::string> lines;
    waitFor(
        [&] {
            lines = linesWith("failed", from);
            counted = countedIn(
                lines, "loading '" + url + "' failed: ", " more loads the page made failed in the last second: ");
            return counted >= failed;
        },
        10.0);
    EXPECT_EQ(counted, failed) << ::testing::PrintToString(lines);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(seconds) + 3)
        << seconds << " s: " << ::testing::PrintToString(lines);
}

// Frames made and dropped inside shadow roots, open, closed and one inside
// another, their hosts taken out of the page: each counts towards the
// frames a web process's pages may drop, as one dropped from the document
// does, and the page is stopped past them. The budgets' clock moves a second
// at each reading, so only the count can stop it.
TEST_F(WebBrowserProcessesTest, FramesDroppedInsideShadowRootsCountTowardsAWebProcesssLife)
{
    WebViewLinux::setBudgetClock(WebHostBudgetClock::SecondPerReading);
    // A batch keeps the page's main thread busy for seconds on a busy
    // machine; here only the frames it drops are to stop it.
    WebViewLinux::setScriptTimeout(60.0);
    struct Case {
        const char* name;
        const char* root;
    };
    const Case cases[] = {
        {"an open root", "d.attachShadow({ mode: 'open' })"},
        {"a closed root", "d.attachShadow({ mode: 'closed' })"},
        {"a root inside a closed one", "(function () { var outer = d.attachShadow({ mode: 'closed' });"
                                       "var inner = document.createElement('span'); outer.appendChild(inner);"
                                       "return inner.attachShadow({ mode: 'open' }); })()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebView* web = viewShowing(std::string("<p>shadows</p><script>window.n = 0; window.drop = function () {"
                                               "var d = document.createElement('div'); var r = ") +
                                   c.root +
                                   "; var f = document.createElement('iframe'); f.src = 'game://call?' + (n++);"
                                   "r.appendChild(f); document.body.appendChild(d); d.remove(); };</script>");
        web->setJavascriptInterfaceScheme("game");
        const std::string url = nativeOf(web)->getCurrentURL();
        log.clear();
        const WebViewLinux* native = nativeOf(web);
        const std::size_t asked = native->navigationsAsked();
        constexpr std::size_t kPast = WebNavigationBudget::kDroppedFramesPerProcess + 2048;
        // A batch of 100 at a time, the next once the last has run; a page
        // never stopped ends the wait past the bound.
        bool batchRan = true;
        ASSERT_TRUE(waitWhileProgressing(
            [&] {
                if (batchRan && !logHas("fail " + url)) {
                    batchRan = false;
                    web->evaluateJS("for (var i = 0; i < 100; i++) drop(); 0",
                                    [&batchRan](WebView*, bool, const std::string&) { batchRan = true; });
                }
                return logHas("fail " + url) || native->navigationsAsked() - asked > kPast;
            },
            [native] { return native->navigationsAsked(); }));
        EXPECT_TRUE(logged("the page '" + url +
                           "' was stopped: its navigations passed their budget (more than 8,192 frames made and "
                           "dropped in one web process's life)"))
            << native->navigationsAsked() - asked << " navigations";
        EXPECT_LE(native->navigationsAsked() - asked, 8192u + 1024u);
        closeView(web);
    }
}

} // namespace
} // namespace e2d
