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
// SIGTERM, SIGINT and SIGHUP (tether::kHostEndSignals, which the game sends
// from too) end it at once the same way, handled by a thread of its own, so
// even a host whose main loop is stuck leaves nothing behind (held from its
// first step, so one that comes as it starts waits for that thread). Every process the engine starts is tethered to the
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace

int main(int argc, char** argv)
{
    long socket = -1, parent = -1;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check")
            check = true;
        else if (a == "--socket" && i + 1 < argc)
            socket = e2d::BrowserProcesses::wholeNumber(argv[++i]);
        else if (a == "--parent" && i + 1 < argc)
            parent = e2d::BrowserProcesses::wholeNumber(argv[++i]);
        else {
            usage();
            return 2;
        }
    }
    std::string why;
    if (check) {
        if (e2d::HostView::startEngine(why))
            return 0;
        std::fprintf(stderr, "e2d-webview-host: %s\n", why.c_str());
        return 1;
    }
    if (socket < 0 || parent <= 0) {
        usage();
        return 2;
    }
    // The signals that end the host go to one thread, blocked in every
    // other (the engine's threads, made later, inherit that); held from
    // here on, before there is a folder to leave behind.
    static sigset_t s_end;
    sigemptyset(&s_end);
    for (const int signal : e2d::tether::kHostEndSignals)
        sigaddset(&s_end, signal);
    ::pthread_sigmask(SIG_BLOCK, &s_end, nullptr);
    // Ended with the game, even one that dies before it could say so; a
    // game already gone by now is not waited for.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        _exit(0);
    ::signal(SIGPIPE, SIG_IGN);
    // The environment, before any thread reads it.
    std::string folderFailure;
    if (s_folder.make(g_get_tmp_dir(), folderFailure))
        s_folder.pointEngineHere();
    const std::string tetherFailure = tetherEngineProcesses();
    std::thread([] {
        int signal = 0;
        ::sigwait(&s_end, &signal);
        endChildren();
        s_folder.remove();
        _exit(0);
    }).detach();

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    e2d::HostView* view = nullptr;
    e2d::HostChannel channel(
        static_cast<int>(socket),
        [&](e2d::WebHostMessage& message) {
            if (message.kind == e2d::WebHostKind::Quit)
                g_main_loop_quit(loop);
            else if (view)
                view->handle(message);
        },
        [&](const std::string&) { g_main_loop_quit(loop); });

    const bool engine = e2d::HostView::startEngine(why);
    e2d::WebHostMessage hello;
    hello.kind = e2d::WebHostKind::Hello;
    hello.u[0] = engine ? 1 : 0;
    hello.s[0] = why;
    channel.send(hello);
    // Said once the game has heard the host started.
    if (!folderFailure.empty())
        channel.log("WebViewLinux: the web view's host has %s; the engine writes where it would",
                    folderFailure.c_str());
    if (!tetherFailure.empty())
        channel.log("WebViewLinux: %s; a host killed outright may leave the engine's processes behind",
                    tetherFailure.c_str());
    std::string leftFailures;
    if (const std::size_t removed = e2d::HostFolder::removeLeftovers(g_get_tmp_dir(), leftFailures))
        channel.log("WebViewLinux: removed the folders left by web view hosts that were killed: %zu", removed);
    if (!leftFailures.empty())
        channel.log("WebViewLinux: folders left by web view hosts that were killed could not be removed: %s",
                    leftFailures.c_str());
    if (engine) {
        e2d::HostView hostView(channel);
        view = &hostView;
        if (!channel.closed())
            g_main_loop_run(loop);
        view = nullptr;
        hostView.close();
    } else {
        channel.flush(2.0);
    }
    endChildren();
    s_folder.remove();
    // Straight out: the engine's threads and objects go with the process.
    _exit(0);
}
