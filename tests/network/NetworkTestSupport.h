#pragma once
// What the network classes need around them in tests: a scheduler reached
// through the director seam, stepped by hand until a condition holds, the
// way the frame loop would step it.

#include "base/DirectorSeam.h"
#include "base/Scheduler.h"

#include <chrono>
#include <functional>
#include <thread>

namespace e2dtest {

class NetworkSchedulerSeam : public e2d::DirectorSeam {
public:
    NetworkSchedulerSeam() : scheduler(new e2d::Scheduler()), _previous(e2d::DirectorSeam::install(this)) {}
    ~NetworkSchedulerSeam() override
    {
        e2d::DirectorSeam::install(_previous);
        scheduler->release();
    }
    e2d::Scheduler* getScheduler() override { return scheduler; }
    e2d::Node* getRunningScene() override { return nullptr; }
    e2d::Vec2 convertToGL(const e2d::Vec2& p) override { return p; }

    // Steps frames until done() holds; false after timeoutMs.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Steps frames for a while (to see that nothing more arrives).
    void pumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    e2d::Scheduler* scheduler;

private:
    e2d::DirectorSeam* _previous;
};

} // namespace e2dtest
