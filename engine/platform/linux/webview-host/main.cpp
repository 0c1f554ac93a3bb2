// e2d-webview-host: the browser engine's side of one web view, in a process
// of its own. The game (WebViewLinux) starts it when a view first needs it,
// with one end of a socket as file 3:
//
//   e2d-webview-host --socket 3 --parent <the game's pid>
//
// and talks to it in WebHostProtocol messages (HostChannel); HostView does
// what they say. The host ends when the socket closes, when the game says
// Quit, and when the game dies (the kernel ends it then): it ends the
// page's web process and the engine's other processes and reaps them first.
// SIGTERM, SIGINT and SIGHUP (tether::kHostEndSignals) end it at once the
// same way, handled by a thread of its own, so even a host whose main loop
// is stuck leaves nothing behind (held from its first step, so one that
// comes as it starts waits for that thread); a main loop that answers first
// logs that the host was told to end, naming the page shown. Every process the engine starts is tethered to the
// process that started it (the tether, preloaded), so a host killed
// outright takes them with it.
//
// The pages' web processes run below the game's priority (the tether lowers
// it), and what the engine writes goes into a folder of the host's own
// (HostFolder), removed as it ends.
//
//   e2d-webview-host --check
//
// says whether the engine starts here: status 0, or 1 and why on stderr.

#include "platform/linux/webview-host/BrowserProcesses.h"
#include "platform/linux/webview-host/BrowserWatch.h"
#include "platform/linux/webview-host/HostChannel.h"
#include "platform/linux/webview-host/HostFolder.h"
#include "platform/linux/webview-host/HostView.h"
#include "platform/linux/webview-tether/TetherContract.h"

#include <glib.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

void usage()
{
    std::fprintf(stderr, "usage: e2d-webview-host --socket FD --parent PID\n"
                         "       e2d-webview-host --check\n"
                         "The browser engine's side of a web view; the game starts it, nobody else.\n");
}

// Ends and reaps what the engine started, so nothing outlives the host;
// one the kernel holds past two seconds (in an uninterruptible wait) is
// left to whoever inherits it.
void endChildren()
{
    std::vector<pid_t> children = e2d::BrowserProcesses::childrenOf(::getpid());
    for (pid_t pid : children)
        ::kill(pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (true) {
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                       children.end());
        if (children.empty() || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The host's folder, for the thread that ends the host on a signal too.
e2d::HostFolder s_folder;

// Every process the engine starts loads the tether first
// (webview-tether/), naming this process as its parent. Empty, or why it
// cannot.
std::string tetherEngineProcesses()
{
    const char* tether = E2D_WEBVIEW_TETHER_PATH;
    if (::access(tether, R_OK) != 0)
        return std::string("the tether '") + tether + "' is missing";
    // The loader splits its list at spaces and colons.
    if (std::strpbrk(tether, " :"))
        return std::string("the tether's path '") + tether + "' holds a space or a colon";
    const char* preloaded = std::getenv("LD_PRELOAD");
    const std::string preload = preloaded && *preloaded ? std::string(preloaded) + ":" + tether : tether;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    ::setenv(e2d::tether::kParentVariable, std::to_string(::getpid()).c_str(), 1);
    // The pages' web processes run below the game; the host and the network
    // process keep its priority, so a busy machine does not hold back loads
    // and pictures. All of them stay in the game's session: where the kernel
    // groups a session's processes (autogroups), they weigh against the
    // game's within its group.
    ::setenv(e2d::tether::kPageNiceVariable, std::to_string(e2d::BrowserWatch::kPageNiceBelowGame).c_str(), 1);
    return std::string();
}

// What the command line asks for.
struct Arguments {
    long socket = -1;
    long parent = -1;
    bool check = false;
};

// False, having said how the program is used, for any other command line.
bool readArguments(int argc, char** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check")
            arguments.check = true;
        else if (a == "--socket" && i + 1 < argc)
            arguments.socket = e2d::BrowserProcesses::wholeNumber(argv[++i]);
        else if (a == "--parent" && i + 1 < argc)
            arguments.parent = e2d::BrowserProcesses::wholeNumber(argv[++i]);
        else {
            usage();
            return false;
        }
    }
    if (!arguments.check && (arguments.socket < 0 || arguments.parent <= 0)) {
        usage();
        return false;
    }
    return true;
}

// --check: whether the engine starts here.
int checkEngine()
{
    std::string why;
    if (e2d::HostView::startEngine(why))
        return 0;
    std::fprintf(stderr, "e2d-webview-host: %s\n", why.c_str());
    return 1;
}

// The signals that end the host, blocked here and so in every thread made
// later (the engine's inherit it): one thread of their own takes them.
sigset_t holdEndSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : e2d::tether::kHostEndSignals)
        sigaddset(&signals, signal);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// What the host could not set up as it started, said once the game hears it.
struct SetUp {
    std::string folderFailure;
    std::string tetherFailure;
};

// The environment the engine's processes start with, before any thread
// reads it: the host's folder and the tether.
SetUp setUpEnvironment()
{
    SetUp setUp;
    if (s_folder.make(g_get_tmp_dir(), setUp.folderFailure))
        s_folder.pointEngineHere();
    setUp.tetherFailure = tetherEngineProcesses();
    return setUp;
}

// The view and its channel, on the main loop only.
e2d::HostView* s_view = nullptr;
e2d::HostChannel* s_channel = nullptr;

// How long the thread ending the host waits for the main loop to say why
// the page ends (a stuck loop says nothing).
constexpr auto kSayEndWithin = std::chrono::milliseconds(500);
constexpr double kSayEndFlushSeconds = 0.4;

// The main loop's word on a signal that ends the host: the signal (set by
// the thread ending the host before it asks the loop), and whether the
// loop has said it (`said`, guarded by `mutex`, which that thread waits on).
struct EndSaid {
    std::atomic<int> signal{0};
    std::mutex mutex;
    std::condition_variable done;
    bool said = false;
};
EndSaid s_endSaid;

gboolean sayHostToldToEnd(gpointer)
{
    if (s_view && s_channel) {
        s_view->toldToEnd(s_endSaid.signal);
        s_channel->flush(kSayEndFlushSeconds);
    }
    {
        std::lock_guard<std::mutex> lock(s_endSaid.mutex);
        s_endSaid.said = true;
    }
    s_endSaid.done.notify_all();
    return G_SOURCE_REMOVE;
}

// Ends the host at once on any of `signals`, even one whose main loop is
// stuck: the loop says why the page ends if it can, then the engine's
// processes and the folder go, and the host with them.
void endOnSignals(sigset_t signals)
{
    std::thread([signals] {
        int signal = 0;
        ::sigwait(&signals, &signal);
        s_endSaid.signal = signal;
        // Run by the main loop alone (which the view is the main thread's),
        // never here.
        g_idle_add_full(G_PRIORITY_HIGH, &sayHostToldToEnd, nullptr, nullptr);
        {
            std::unique_lock<std::mutex> lock(s_endSaid.mutex);
            s_endSaid.done.wait_for(lock, kSayEndWithin, [] { return s_endSaid.said; });
        }
        endChildren();
        s_folder.remove();
        _exit(0);
    }).detach();
}

// The host's first words: whether the engine starts, then what it could not
// set up and what it cleared up.
void sayStarted(e2d::HostChannel& channel, bool engine, const std::string& why, const SetUp& setUp)
{
    e2d::WebHostMessage hello;
    hello.kind = e2d::WebHostKind::Hello;
    hello.u[0] = engine ? 1 : 0;
    hello.s[0] = why;
    channel.send(hello);
    if (!setUp.folderFailure.empty())
        channel.log("WebViewLinux: the web view's host has %s; the engine writes where it would",
                    setUp.folderFailure.c_str());
    if (!setUp.tetherFailure.empty())
        channel.log("WebViewLinux: %s; a host killed outright may leave the engine's processes behind",
                    setUp.tetherFailure.c_str());
    std::string leftFailures;
    if (const std::size_t removed = e2d::HostFolder::removeLeftovers(g_get_tmp_dir(), leftFailures))
        channel.log("WebViewLinux: removed the folders left by web view hosts that were killed: %zu", removed);
    if (!leftFailures.empty())
        channel.log("WebViewLinux: folders left by web view hosts that were killed could not be removed: %s",
                    leftFailures.c_str());
}

// Does what the game's messages say until the game says Quit or the socket
// closes.
void runHost(int socket, const SetUp& setUp)
{
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    e2d::HostChannel channel(
        socket,
        [&](e2d::WebHostMessage& message) {
            if (message.kind == e2d::WebHostKind::Quit)
                g_main_loop_quit(loop);
            else if (s_view)
                s_view->handle(message);
        },
        [&](const std::string&) { g_main_loop_quit(loop); });
    std::string why;
    const bool engine = e2d::HostView::startEngine(why);
    sayStarted(channel, engine, why, setUp);
    if (!engine) {
        channel.flush(2.0);
        return;
    }
    e2d::HostView view(channel);
    s_channel = &channel;
    s_view = &view;
    if (!channel.closed())
        g_main_loop_run(loop);
    s_view = nullptr;
    s_channel = nullptr;
    view.close();
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments;
    if (!readArguments(argc, argv, arguments))
        return 2;
    if (arguments.check)
        return checkEngine();
    // Held from here on, before there is a folder to leave behind.
    const sigset_t endSignals = holdEndSignals();
    // Ended with the game, even one that dies before it could say so; a
    // game already gone by now is not waited for.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != arguments.parent)
        _exit(0);
    ::signal(SIGPIPE, SIG_IGN);
    const SetUp setUp = setUpEnvironment();
    endOnSignals(endSignals);
    runHost(static_cast<int>(arguments.socket), setUp);
    endChildren();
    s_folder.remove();
    // Straight out: the engine's threads and objects go with the process.
    _exit(0);
}
