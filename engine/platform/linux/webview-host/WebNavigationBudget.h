#pragma once
// How much a page's web process may ask of the view's host through
// navigations. The browser engine keeps a record of every navigation it asks
// about (its request and URL) until the page's web process ends; a page that
// navigates frames without end (bridge calls, frames it makes and drops)
// would grow the host without bound, and the stream of decisions would
// keep it busy. Each measure is a WebRateBucket; besides them a web
// process's pages may drop kDroppedFramesPerProcess frames in its life,
// since what the engine keeps for a frame dropped while its navigation is
// decided (about 3 KB) stays until the process ends, however slowly the page
// goes. A navigation of a frame that stays (a bridge call from the main
// frame or a kept one) leaves nothing behind and counts only in the rates.

#include "platform/linux/webview/WebRateBucket.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace e2d {

class WebNavigationBudget {
public:
    using Clock = std::chrono::steady_clock;

    // Navigations: a burst of this many, then this many a second. A burst
    // is sixteen times the bridge calls that can wait for a frame.
    static constexpr double kNavigationBurst = 1024;
    static constexpr double kNavigationsPerSecond = 64;
    // Bytes of URL (over-long ones included): a burst of this many, then
    // this many a second.
    static constexpr double kURLByteBurst = 24.0 * 1024 * 1024;
    static constexpr double kURLBytesPerSecond = 256.0 * 1024;
    // URLs past the length bound: a burst of this many, then one a second.
    static constexpr double kOverLongBurst = 4;
    static constexpr double kOverLongPerSecond = 1;
    // Frames made and dropped in one web process's life: past this many,
    // the page's process is ended (about 24 MB kept by the engine at most;
    // a page dropping one a second gets more than two hours).
    static constexpr std::size_t kDroppedFramesPerProcess = 8192;

    // Counts a navigation to a URL of `length` bytes (`overLong`: past the
    // bound the view keeps) made at `now`. Empty while the page keeps to its
    // budget; otherwise which part of it the page passed.
    std::string count(std::size_t length, bool overLong, Clock::time_point now);
    // Counts `frames` more frames the page's process made and dropped.
    // Empty while it keeps to the bound; otherwise what it passed.
    std::string countDroppedFrames(std::size_t frames);
    // A new web process: every bucket full again.
    void reset();

private:
    WebRateBucket _navigations;
    WebRateBucket _urlBytes;
    WebRateBucket _overLong;
    std::size_t _droppedFrames = 0;
    Clock::time_point _last;
    bool _started = false;
};

} // namespace e2d
