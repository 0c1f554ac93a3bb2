/*
 * Limits repeated log lines by reason: write either passes a line to the callback or raises that
 * reason's held count and starts one GLib timer. The timer and later lines of the reason both ask
 * room for the same allowance, and whichever gets it reports the count and sets it to zero. The
 * timer runs only while a count is held.
 */
#include "platform/linux/webview-host/LogThrottle.h"

namespace e2d {

namespace {

// What the reasons not kept apart are counted as.
const char* const kOtherReasons = "other reasons";

} // namespace

LogThrottle::LogThrottle(Write write, std::string counted) : _write(std::move(write)), _counted(std::move(counted)) {}

LogThrottle::~LogThrottle()
{
    // The timer's data is this object, so it must go before the object does.
    if (_tick)
        g_source_remove(_tick);
    // No count is lost with the host.
    writeHeld(g_get_monotonic_time(), true);
}

void LogThrottle::write(const std::string& reason, const std::string& line)
{
    const gint64 now = g_get_monotonic_time();
    auto found = _reasons.find(reason);
    // With 16 reasons known, a 17th goes under the shared key; emplace returns that entry if it
    // already exists, so the map stops at 17.
    if (found == _reasons.end())
        found = _reasons.emplace(_reasons.size() < kMaxReasons ? reason : kOtherReasons, Reason()).first;
    Reason& r = found->second;
    if (!room(r, now)) {
        ++r.held;
        if (!_tick)
            _tick = g_timeout_add(static_cast<guint>(kSeconds * 250), &LogThrottle::onTick, this);
        return;
    }
    _write(r.held ? line + " (and " + std::to_string(r.held) + " more in the second before)" : line);
    r.held = 0;
}

bool LogThrottle::room(Reason& reason, gint64 now)
{
    const double seconds = reason.filled != 0 ? static_cast<double>(now - reason.filled) / 1e6 : 0.0;
    // Moves on even when the line is refused, so the next call passes only the time since this
    // one.
    reason.filled = now;
    return reason.lines.takeIfRoom(1, 1, 1 / kSeconds, seconds);
}

gboolean LogThrottle::onTick(gpointer data)
{
    auto* throttle = static_cast<LogThrottle*>(data);
    throttle->writeHeld(g_get_monotonic_time(), false);
    for (const auto& reason : throttle->_reasons)
        if (reason.second.held)
            return G_SOURCE_CONTINUE;
    throttle->_tick = 0;
    return G_SOURCE_REMOVE;
}

void LogThrottle::writeHeld(gint64 now, bool all)
{
    for (auto& entry : _reasons) {
        Reason& r = entry.second;
        if (!r.held || (!room(r, now) && !all))
            continue;
        _write("WebViewLinux: " + std::to_string(r.held) + " more " + _counted + " in the last second: " + entry.first);
        r.held = 0;
    }
}

} // namespace e2d
