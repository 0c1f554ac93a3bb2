#include "connection/SchedulerEngineThreadQueue.h"

#include "base/Scheduler.h"

SchedulerEngineThreadQueue::SchedulerEngineThreadQueue(e2d::Scheduler* scheduler) : scheduler_(scheduler)
{
    scheduler_->retain();
}

SchedulerEngineThreadQueue::~SchedulerEngineThreadQueue()
{
    scheduler_->release();
}

void SchedulerEngineThreadQueue::performFunctionInEngineThread(std::function<void()> function)
{
    scheduler_->performFunctionInEngineThread(std::move(function));
}
