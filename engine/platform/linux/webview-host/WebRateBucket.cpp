/*
 * Fills the bucket back, never below zero, then charges the amount even when refused.
 */
#include "platform/linux/webview-host/WebRateBucket.h"

#include <algorithm>

namespace e2d {

bool WebRateBucket::take(double amount, double burst, double perSecond, double seconds)
{
    used = std::max(0.0, used - perSecond * seconds) + amount;
    return used <= burst;
}

} // namespace e2d
