#pragma once
// How much a page's web process may ask of the program through navigations.
// The browser engine keeps a record of every navigation it asks the program
// about (its request and URL) until the page's web process ends; a page that
// navigates frames without end (bridge calls, frames it makes and drops)
// would grow the program without bound, and the stream of decisions would
// stall its frames. Each measure is a bucket that fills back at a steady
// rate: a burst up to the bucket's size passes, and so does a steady use
// below the rate; a page that empties one has passed its budget.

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

    // Counts a navigation to a URL of `length` bytes (`overLong`: past the
    // bound the view keeps) made at `now`. Empty while the page keeps to its
    // budget; otherwise which part of it the page passed.
    std::string count(std::size_t length, bool overLong, Clock::time_point now);
    // A new web process: every bucket full again.
    void reset();

private:
    struct Bucket {
        double used = 0;
        // Takes `amount` out after filling back what `seconds` gave; false
        // when more than `burst` would then be in use.
        bool take(double amount, double burst, double perSecond, double seconds);
    };

    Bucket _navigations;
    Bucket _urlBytes;
    Bucket _overLong;
    Clock::time_point _last;
    bool _started = false;
};

} // namespace e2d
