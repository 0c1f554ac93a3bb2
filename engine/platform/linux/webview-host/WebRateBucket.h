#pragma once
// One measure of what a page's web process may ask of the view's host: a bucket
// that fills back at a steady rate. A burst up to the bucket's size passes,
// and so does a steady use below the rate; a use that would overfill it has
// passed the budget.

namespace e2d {

struct WebRateBucket {
    double used = 0;
    // Takes `amount` out after filling back what `seconds` gave; false when
    // more than `burst` would then be in use.
    bool take(double amount, double burst, double perSecond, double seconds);
};

} // namespace e2d
