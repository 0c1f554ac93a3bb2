#pragma once
// The hand-back queue over the engine's scheduler: functions handed from the
// network and connect threads run on the main thread at the end of a later
// Scheduler::update, in order. Install it in MsgManagerSeams::engineQueue.
// Built and destroyed on the main thread; it keeps the scheduler alive.

#include "connection/EngineThreadQueue.h"

namespace e2d {

class Scheduler;

class SchedulerEngineThreadQueue : public EngineThreadQueue {
public:
    explicit SchedulerEngineThreadQueue(Scheduler* scheduler);
    ~SchedulerEngineThreadQueue() override;
    SchedulerEngineThreadQueue(const SchedulerEngineThreadQueue&) = delete;
    SchedulerEngineThreadQueue& operator=(const SchedulerEngineThreadQueue&) = delete;

    // Any thread.
    void performFunctionInEngineThread(std::function<void()> function) override;

private:
    Scheduler* _scheduler;
};

} // namespace e2d
