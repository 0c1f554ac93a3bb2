#include "platform/linux/webview-host/BrowserWatch.h"

#include "base/StringUtils.h"
#include "platform/linux/webview-tether/TetherContract.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace e2d {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

bool isWebProcess(const BrowserProcesses::Process& process)
{
    return process.name.rfind(tether::kWebProcessName, 0) == 0;
}

// What a process is to the page, for a log line.
std::string kindOf(const BrowserProcesses::Process& process)
{
    if (isWebProcess(process))
        return "web process";
    if (process.name.rfind(tether::kNetworkProcessName, 0) == 0)
        return "network process";
    return "process '" + StringUtils::forLog(process.name, 16) + "'";
}

} // namespace

BrowserWatch::BrowserWatch(StopPage stopPage, PagePid pagePid)
    : _stopPage(std::move(stopPage)), _pagePid(std::move(pagePid))
{
}

BrowserWatch::~BrowserWatch()
{
    if (_source)
        g_source_remove(_source);
}

void BrowserWatch::start(unsigned memoryLimitMB)
{
    _memoryLimitMB = memoryLimitMB;
    _memoryLimitBytes = static_cast<std::size_t>(memoryLimitMB) << 20;
    if (!_source)
        _source = g_timeout_add(static_cast<guint>(kLookSeconds * 1000), &BrowserWatch::onLook, this);
}

gboolean BrowserWatch::onLook(gpointer data)
{
    static_cast<BrowserWatch*>(data)->look();
    return G_SOURCE_CONTINUE;
}

void BrowserWatch::look()
{
    const std::vector<BrowserProcesses::Process> processes = BrowserProcesses::below(::getpid());
    const gint64 now = g_get_monotonic_time();
    lookAtMemory(processes, now);
    lookAtProcessors(processes, now);
}

void BrowserWatch::lookAtMemory(const std::vector<BrowserProcesses::Process>& processes, gint64 now)
{
    if (!_memoryLimitBytes)
        return;
    // A proportional size is never above the resident one, which costs far
    // less to read: most looks end here.
    std::size_t resident = BrowserProcesses::residentBytes(::getpid());
    for (const auto& process : processes)
        resident += BrowserProcesses::residentBytes(process.pid);
    std::size_t total = 0;
    std::map<std::string, std::size_t> byKind;
    if (resident > _memoryLimitBytes) {
        total = byKind["host"] = BrowserProcesses::proportionalBytes(::getpid());
        for (const auto& process : processes) {
            const std::size_t bytes = BrowserProcesses::proportionalBytes(process.pid);
            byKind[kindOf(process)] += bytes;
            total += bytes;
        }
    }
    if (total <= _memoryLimitBytes) {
        _memoryStoppedAt = 0;
        return;
    }
    std::string parts;
    for (const auto& kind : byKind) {
        char part[96];
        std::snprintf(part, sizeof(part), "%s%s %.0f MB", parts.empty() ? "" : ", ", kind.first.c_str(),
                      static_cast<double>(kind.second) / kMiB);
        parts += part;
    }
    char why[512];
    if (!_memoryStoppedAt) {
        std::snprintf(why, sizeof(why),
                      "its browser's processes passed the memory limit of %u MB (E2D_WEBVIEW_MEMORY_MB) with %.0f MB "
                      "together (%s)",
                      _memoryLimitMB, static_cast<double>(total) / kMiB, parts.c_str());
        _memoryStoppedAt = now;
        _stopPage(why);
        return;
    }
    if (now - _memoryStoppedAt < static_cast<gint64>(kReleaseSeconds * 1e6))
        return;
    // What did not go with the page's web process is not the page's alone
    // (a cache of the network process, say): it goes too.
    std::snprintf(why, sizeof(why),
                  "its browser's processes were still past the memory limit of %u MB (E2D_WEBVIEW_MEMORY_MB) "
                  "%.0f s after its page was stopped, with %.0f MB (%s); they are ended and the next load starts "
                  "others",
                  _memoryLimitMB, kReleaseSeconds, static_cast<double>(total) / kMiB, parts.c_str());
    _memoryStoppedAt = now;
    _stopPage(why);
    endAllButPages(processes);
}

void BrowserWatch::endAllButPages(const std::vector<BrowserProcesses::Process>& processes)
{
    // The pages' web processes are ended by the engine, which then knows
    // they were; it starts a network process again when a page needs one.
    for (const auto& process : processes)
        if (!isWebProcess(process))
            ::kill(process.pid, SIGKILL);
}

void BrowserWatch::lookAtProcessors(const std::vector<BrowserProcesses::Process>& processes, gint64 now)
{
    std::map<pid_t, std::uint64_t> times;
    Busy look{now, 0.0, {}};
    for (const auto& process : processes) {
        BrowserProcesses::threadTimes(process.pid, _threads);
        double busy = 0;
        for (const auto& thread : _threads) {
            times[thread.tid] = thread.nanoseconds;
            if (!_threadsLooked)
                continue;
            // A thread started since the last look counts from its start;
            // a thread id taken again by a younger thread shows less time.
            const auto last = _threadTimes.find(thread.tid);
            const std::uint64_t before =
                last != _threadTimes.end() && last->second <= thread.nanoseconds ? last->second : 0;
            busy += static_cast<double>(thread.nanoseconds - before) * 1e-9;
        }
        if (busy > 0) {
            look.byProcess[process.pid] = busy;
            look.seconds += busy;
        }
    }
    _threadTimes.swap(times);
    _threadsLooked = true;
    const gint64 window = static_cast<gint64>(kBusyWindowSeconds * 1e6);
    _busy.push_back(std::move(look));
    while (!_busy.empty() && now - _busy.front().at >= window)
        _busy.pop_front();
    double inWindow = 0;
    std::map<pid_t, double> byProcess;
    for (const Busy& b : _busy) {
        inWindow += b.seconds;
        for (const auto& process : b.byProcess)
            byProcess[process.first] += process.second;
    }
    if (inWindow <= kBusyProcessors * kBusyWindowSeconds)
        return;
    _busy.clear();
    char why[256];
    std::snprintf(why, sizeof(why),
                  "its processes kept %.1f processors busy over the last %.0f s (running or waiting to run), more "
                  "than %.0f: threads that keep spinning",
                  inWindow / kBusyWindowSeconds, kBusyWindowSeconds, kBusyProcessors);
    _stopPage(why);
    // The page's own web process is the engine's to end (stopPage); what
    // spins elsewhere without it is ended here: only processes below the
    // host now, as the id of one that ended within the window may be
    // another's since.
    const long page = _pagePid ? _pagePid() : 0;
    for (const auto& process : processes) {
        const auto busy = byProcess.find(process.pid);
        if (process.pid != page && busy != byProcess.end() && busy->second >= kBusyWindowSeconds)
            ::kill(process.pid, SIGKILL);
    }
}

} // namespace e2d
