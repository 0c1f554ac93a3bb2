#include "platform/linux/webview-host/BrowserWatch.h"

#include "base/StringUtils.h"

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
    return process.name.rfind("WPEWebProcess", 0) == 0;
}

// What a process is to the page, for a log line.
std::string kindOf(const BrowserProcesses::Process& process)
{
    if (isWebProcess(process))
        return "web process";
    if (process.name.rfind("WPENetworkProce", 0) == 0)
        return "network process";
    return "process '" + StringUtils::forLog(process.name, 16) + "'";
}

} // namespace

BrowserWatch::BrowserWatch(StopPage stopPage) : _stopPage(std::move(stopPage)) {}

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

} // namespace e2d
