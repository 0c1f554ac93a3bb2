#pragma once
// Drives the engine's frame loop from the surface, in place of a display
// link. A frame runs every getInterval() display refreshes, where the
// interval is the integer part of the animation interval times 60 (an
// interval that computes to 0 is raised to 1: one frame per refresh).
// - With a window: each frame waits for its refresh slot and passes the
//   measured time since the previous frame; while the window is iconified
//   (the stand-in for an inactive application) no frame runs, and the first
//   frame after it reports one frame time plus the gap.
// - Headless: a fixed step of interval / 60 seconds per frame, as fast as
//   the machine goes.
// One process-wide instance; Application::run starts it, the GL view's
// end() destroys it. Main thread only.

#include <functional>

namespace e2d {

class FrameDriver {
public:
    static FrameDriver* getInstance();
    // Stops and forgets the instance; a later getInstance makes a new,
    // stopped one with interval 1. Safe to call from inside a frame: the
    // running loop returns and the instance goes when it has.
    static void destroyInstance();

    // Stops any running loop, then starts a new one.
    void startMainLoop();
    void stopMainLoop();
    bool isRunning() const { return _running; }

    // Stops, sets the interval from `seconds`, starts again.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }

    bool isAppActive() const { return _appActive; }
    // Becoming active restarts the time base (initLastDisplayTime). A change
    // is told to the activity listener.
    void setAppActive(bool active);
    // Called with false when the application stops being active (its window
    // was iconified) and with true when it is active again. Kept across
    // instances; an empty function removes it.
    static void setActivityListener(std::function<void(bool active)> listener);
    // The previous frame's time stamp becomes now minus one frame time.
    void initLastDisplayTime();

    // One firing at `timestamp` (seconds on the driver's clock): when the
    // loop runs and the application is active, makes the view's context
    // current and runs one frame with the time since the previous firing.
    // Returns whether a frame ran.
    bool doCaller(double timestamp);

    // Runs the loop until it is stopped, the window asks to close, or
    // `maxFrames` frames ran (0: no limit). Returns the frames that ran.
    long run(long maxFrames);

    // The driver's clock (monotonic seconds), or the fixed-step clock when
    // the view has no display refresh.
    static double now();
    // Tests replace the monotonic clock; null restores it.
    static void setClockForTesting(double (*clock)());

private:
    FrameDriver() = default;

    bool _running = false;
    bool _appActive = true;
    bool _inLoop = false;
    bool _destroyPending = false;
    int _interval = 1;
    double _lastDisplayTime = 0.0;
    double _fixedClock = 0.0;
};

} // namespace e2d
