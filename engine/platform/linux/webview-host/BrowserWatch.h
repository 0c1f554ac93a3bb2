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

#include "platform/linux/webview-host/BrowserProcesses.h"

#include <glib.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2d {

class BrowserWatch {
public:
    static constexpr double kLookSeconds = 0.5;
    static constexpr double kReleaseSeconds = 2.0;

    // `stopPage` ends the page's web process and fails the page, with why.
    using StopPage = std::function<void(const std::string& why)>;
    explicit BrowserWatch(StopPage stopPage);
    ~BrowserWatch();
    BrowserWatch(const BrowserWatch&) = delete;
    BrowserWatch& operator=(const BrowserWatch&) = delete;

    // Starts looking, with the view's memory limit.
    void start(unsigned memoryLimitMB);

private:
    static gboolean onLook(gpointer data);
    void look();
    void lookAtMemory(const std::vector<BrowserProcesses::Process>& processes, gint64 now);
    // Ends every process below the host but the pages' web processes.
    void endAllButPages(const std::vector<BrowserProcesses::Process>& processes);

    StopPage _stopPage;
    guint _source = 0;
    std::size_t _memoryLimitBytes = 0;
    unsigned _memoryLimitMB = 0;
    // When the page was stopped for its memory (0: it was not).
    gint64 _memoryStoppedAt = 0;
};

} // namespace e2d
