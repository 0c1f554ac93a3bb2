#pragma once
// The accelerometer as an engine event source. This machine has no motion
// hardware, so samples arrive only when something feeds them through
// accelerometer() (tests, or a tool driving the game); nothing is ever
// measured here.
//
// While enabled, a fed sample becomes an EventAcceleration on the director's
// event dispatcher, turned to match the screen orientation, provided at
// least the update interval has passed (by the samples' own time stamps)
// since the last one delivered, as a sensor sampling at that interval would.
// The first sample after enabling is always delivered. While disabled,
// samples are dropped.
// Main thread only.

#include "base/events/Acceleration.h"

namespace e2d {

class CCAccelerometerDispatcher {
public:
    static constexpr double kDefaultInterval = 0.02;

    // Screen orientations a sample is turned for.
    enum Orientation : int {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 3,
        kLandscapeLeft = 4,
    };

    static CCAccelerometerDispatcher* sharedAccelerometerDispatcher();

    void setAccelerometerEnabled(bool isEnabled);
    // Seconds; a negative or non-finite interval is refused with a log line.
    void setAccelerometerInterval(float interval);

    // One sample: acceleration in units of gravity, time stamp in seconds.
    // Returns whether it was delivered.
    bool accelerometer(double x, double y, double z, double timestamp);

    // What the window system would report; portrait until told otherwise.
    // Any other value is reported as "unknown orientation" at the next
    // sample, which is then delivered unturned.
    void setStatusBarOrientation(int orientation) { _orientation = orientation; }

    bool isEnabled() const { return _enabled; }
    double getInterval() const { return _interval; }

private:
    CCAccelerometerDispatcher() = default;

    Acceleration _acceleration;
    bool _enabled = false;
    double _interval = kDefaultInterval;
    int _orientation = kPortrait;
    bool _delivered = false;
    double _lastDelivered = 0.0;
};

} // namespace e2d
