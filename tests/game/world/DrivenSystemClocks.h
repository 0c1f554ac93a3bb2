#pragma once
// The system's clocks as the calling thread sees them, driven by a test.
// While an instance lives, every read of a steady clock (CLOCK_MONOTONIC and
// its kin) and of the wall clock (CLOCK_REALTIME and its kin, gettimeofday)
// made on the thread that created it returns the instance's values, through
// the C library calls the standard clocks are built on; other threads and
// other clocks read the system as usual. Both clocks start at the system's
// readings and stand still until the test moves them, so code under test
// cannot tell a driven clock from the system's own, and a test can set the
// wall clock back or forward as an administrator or a time service would.
// One instance at a time on a thread.

#include <cstdint>

namespace e2d::test {

class DrivenSystemClocks {
public:
    DrivenSystemClocks();
    ~DrivenSystemClocks();
    DrivenSystemClocks(const DrivenSystemClocks&) = delete;
    DrivenSystemClocks& operator=(const DrivenSystemClocks&) = delete;

    void advanceSteady(double ms) { _steadyNs += toNs(ms); }
    // Sets the wall clock forward (or back, for a negative ms).
    void shiftWall(double ms) { _wallNs += toNs(ms); }
    // After each read, the clock read moves on by its step (0: stands still).
    void setStepsPerRead(double steadyMs, double wallMs)
    {
        _steadyStepNs = toNs(steadyMs);
        _wallStepNs = toNs(wallMs);
    }

    // Nanoseconds of each clock, then moves it on by its step.
    int64_t readSteadyNs();
    int64_t readWallNs();

private:
    static int64_t toNs(double ms) { return static_cast<int64_t>(ms * 1.0e6); }

    int64_t _steadyNs = 0;
    int64_t _wallNs = 0;
    int64_t _steadyStepNs = 0;
    int64_t _wallStepNs = 0;
};

} // namespace e2d::test
