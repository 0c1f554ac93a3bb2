#pragma once
// What a view's browser may take of the machine, looked at from the host
// every kLookSeconds: every process below it (the engine's web and network
// processes, and any other the engine starts) is counted, as the page can
// grow any of them (its blobs' bytes live in the network process).
//
// Memory: the host and the processes below it together, each by its
// proportional set size (the libraries they share count once), are held to
// the view's memory limit. Past it the page is stopped with the reason; its
// web process goes, and with it what the other processes held for it (its
// blobs). Whatever is still past the limit kReleaseSeconds later is ended
// too: every process below the host but the pages' web processes (the
// engine starts another network process for the next load).
//
// Processor: the pages' web processes, where their scripts and workers run,
// run below the game's priority (the tether lowers each as it starts, by
// kPageNiceBelowGame), so while the game needs a processor it gets it first;
// the host and the network process keep the game's, so a busy machine does
// not hold back loads and pictures. Besides, a page may
// keep at most kBusyProcessors processors busy: the time its processes'
// threads run or wait to run, over the last kBusyWindowSeconds. Threads that
// spin without end (workers looping, which leave the page's main thread
// free to answer) pass it whether the machine is busy or not; the page is
// then stopped with the reason, and any other process below the host that
// kept a processor busy over the window (shared workers run in a web
// process of their own, which outlives the page's for a while) is ended
// with it.

#include "platform/linux/webview-host/BrowserProcesses.h"

#include <glib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2d {

class BrowserWatch {
public:
    // How far below the game the pages' web processes run: a nice value
    // this much higher than the game's (at most 19).
    static constexpr int kPageNiceBelowGame = 5;
    static constexpr double kLookSeconds = 0.5;
    static constexpr double kBusyProcessors = 4.0;
    static constexpr double kBusyWindowSeconds = 10.0;
    static constexpr double kReleaseSeconds = 2.0;

    // `stopPage` ends the page's web process and fails the page, with why;
    // `pagePid` names the page's web process (0: none known).
    using StopPage = std::function<void(const std::string& why)>;
    using PagePid = std::function<long()>;
    BrowserWatch(StopPage stopPage, PagePid pagePid);
    ~BrowserWatch();
    BrowserWatch(const BrowserWatch&) = delete;
    BrowserWatch& operator=(const BrowserWatch&) = delete;

    // Starts looking, with the view's memory limit.
    void start(unsigned memoryLimitMB);

private:
    static gboolean onLook(gpointer data);
    void look();
    void lookAtMemory(const std::vector<BrowserProcesses::Process>& processes, gint64 now);
    void lookAtProcessors(const std::vector<BrowserProcesses::Process>& processes, gint64 now);
    // Ends every process below the host but the pages' web processes.
    void endAllButPages(const std::vector<BrowserProcesses::Process>& processes);

    StopPage _stopPage;
    PagePid _pagePid;
    guint _source = 0;
    std::size_t _memoryLimitBytes = 0;
    unsigned _memoryLimitMB = 0;
    // When the page was stopped for its memory (0: it was not).
    gint64 _memoryStoppedAt = 0;
    // Each thread's time when it was last looked at, by thread id.
    std::map<pid_t, std::uint64_t> _threadTimes;
    bool _threadsLooked = false;
    // The busy time of each look within the window: when, and how many
    // seconds of threads running or waiting to run, in all and by process.
    struct Busy {
        gint64 at;
        double seconds;
        std::map<pid_t, double> byProcess;
    };
    std::deque<Busy> _busy;
    std::vector<BrowserProcesses::ThreadTime> _threads;
};

} // namespace e2d
