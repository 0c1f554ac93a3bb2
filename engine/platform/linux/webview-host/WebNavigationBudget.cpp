/*
 * Charges each navigation to three rate buckets and keeps a separate running total of dropped
 * frames. The buckets fill back by the time since the previous count, which they share, while the
 * total goes down only through reset. An empty string means within bounds; otherwise the text
 * names the first bound passed.
 */
#include "platform/linux/webview-host/WebNavigationBudget.h"

#include <algorithm>

namespace e2d {

// The names below spell the bounds out.
static_assert(WebNavigationBudget::kNavigationBurst == 1024 && WebNavigationBudget::kNavigationsPerSecond == 64 &&
                  WebNavigationBudget::kURLByteBurst == 24.0 * 1024 * 1024 &&
                  WebNavigationBudget::kURLBytesPerSecond == 256.0 * 1024 && WebNavigationBudget::kOverLongBurst == 4 &&
                  WebNavigationBudget::kOverLongPerSecond == 1 && WebNavigationBudget::kDroppedFramesPerProcess == 8192,
              "the names of the bounds passed no longer match the bounds");

std::string WebNavigationBudget::count(std::size_t length, bool overLong, Clock::time_point now)
{
    // A clock that went back gives nothing back.
    const double seconds = _started ? std::max(0.0, std::chrono::duration<double>(now - _last).count()) : 0.0;
    _started = true;
    // Never moves back, so a clock that steps back and recovers does not give the same seconds
    // twice.
    _last = std::max(_last, now);
    std::string passed;
    if (!_navigations.take(1, kNavigationBurst, kNavigationsPerSecond, seconds))
        passed = "more than 1,024 at once or 64 a second";
    // The take stands before passed.empty(), so the bytes are charged even when an earlier bound
    // was passed.
    if (!_urlBytes.take(static_cast<double>(length), kURLByteBurst, kURLBytesPerSecond, seconds) && passed.empty())
        passed = "more than 24 MiB of URLs at once or 256 KiB a second";
    // An ordinary URL takes 0 but still has to fill the bucket back for this interval.
    if (!_overLong.take(overLong ? 1 : 0, kOverLongBurst, kOverLongPerSecond, seconds) && passed.empty())
        passed = "more than 4 over-long URLs at once or one a second";
    return passed;
}

std::string WebNavigationBudget::countDroppedFrames(std::size_t frames)
{
    // Adds at most 8,193 a call, enough to pass the bound from zero, so a huge count cannot wrap
    // the total.
    _droppedFrames += std::min(frames, kDroppedFramesPerProcess + 1);
    if (_droppedFrames > kDroppedFramesPerProcess)
        return "more than 8,192 frames made and dropped in one web process's life";
    return std::string();
}

void WebNavigationBudget::reset()
{
    *this = WebNavigationBudget();
}

} // namespace e2d
