#pragma once
// A hand-back queue the main thread drains itself with runPending, once per
// frame, where the scheduler would run its queued functions.

#include "connection/EngineThreadQueue.h"

#include <mutex>
#include <vector>

namespace e2d {

class LocalEngineThreadQueue : public EngineThreadQueue {
public:
    void performFunctionInEngineThread(std::function<void()> function) override;
    // Main thread: runs every queued function in order; functions queued
    // while they run wait for the next call. Returns how many ran.
    size_t runPending();
    size_t pendingCount() const;

    // The process-wide queue used when no other is installed.
    static LocalEngineThreadQueue& shared();

private:
    mutable std::mutex _mutex; // guards _functions only; never held while one runs
    std::vector<std::function<void()>> _functions;
};

} // namespace e2d
