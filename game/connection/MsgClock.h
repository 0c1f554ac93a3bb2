#pragma once
// Seam: where the connection manager reads time. The engine's director owns
// the animation interval; until it is wired in, the system clock reports the
// application's interval set with setAnimationInterval. Tests inject their own
// clock to make the per-frame dispatch budget exact.

namespace e2d {

class MsgClock {
public:
    virtual ~MsgClock() = default;
    // Wall-clock milliseconds (seconds x 1,000 + microseconds / 1,000).
    virtual double nowMs() = 0;
    // Seconds per frame.
    virtual double animationInterval() = 0;

    // The process clock; its interval defaults to 0.025 s.
    static MsgClock& system();
    static void setAnimationInterval(double seconds);
};

} // namespace e2d
