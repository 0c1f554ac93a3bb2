#pragma once
// The one rate both sides of a web view count by: a bucket that fills back
// at a steady rate. A burst up to the bucket's size passes, and so does a
// steady use below the rate. The host measures with it what a page's web
// process may ask (its budgets) and how often a page may make it write a
// line; the game, how often a host may make it write one. Header only, so
// the host builds it in without the game's library.

#include <algorithm>

namespace e2d {

struct WebRateBucket {
    double used = 0;

    // Takes `amount` out after filling back what `seconds` gave; false when
    // more than `burst` would then be in use. The use counts either way: a
    // budget passed stays passed.
    bool take(double amount, double burst, double perSecond, double seconds)
    {
        used = filledBack(perSecond, seconds) + amount;
        return used <= burst;
    }

    // As take, but a use that would pass `burst` takes nothing, so what
    // comes faster than the rate still gets the rate.
    bool takeIfRoom(double amount, double burst, double perSecond, double seconds)
    {
        used = filledBack(perSecond, seconds);
        if (used + amount > burst)
            return false;
        used += amount;
        return true;
    }

private:
    double filledBack(double perSecond, double seconds) const { return std::max(0.0, used - perSecond * seconds); }
};

} // namespace e2d
