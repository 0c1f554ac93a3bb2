/*
 * Forwards each function to the engine's scheduler, holding one reference from construction to
 * destruction so that the pointer stays valid for every call.
 */
#include "connection/SchedulerEngineThreadQueue.h"

#include "base/Scheduler.h"

namespace e2d {

SchedulerEngineThreadQueue::SchedulerEngineThreadQueue(Scheduler* scheduler) : _scheduler(scheduler)
{
    _scheduler->retain();
}

SchedulerEngineThreadQueue::~SchedulerEngineThreadQueue()
{
    _scheduler->release();
}

void SchedulerEngineThreadQueue::performFunctionInEngineThread(std::function<void()> function)
{
    _scheduler->performFunctionInEngineThread(std::move(function));
}

} // namespace e2d
