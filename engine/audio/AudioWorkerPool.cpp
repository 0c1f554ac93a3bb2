/*
 * Workers share one locked queue, sleep while it is empty and run each task outside the lock.
 */
#include "audio/AudioWorkerPool.h"

namespace e2d {
namespace experimental {

AudioWorkerPool::AudioWorkerPool(size_t threads)
{
    for (size_t index = 0; index < threads; ++index)
        _workers.emplace_back(&AudioWorkerPool::threadLoop, this);
}

AudioWorkerPool::~AudioWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        _taskCondition.notify_all();
    }
    for (std::thread& worker : _workers)
        worker.join();
}

void AudioWorkerPool::addTask(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    _taskQueue.push(std::move(task));
    _taskCondition.notify_one();
}

void AudioWorkerPool::threadLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // Tested before the queue, so a stop wins over tasks still waiting.
            if (_stop)
                return;
            if (_taskQueue.empty()) {
                // Waking proves nothing by itself, since another worker may have taken the task,
                // so the loop tests both conditions again.
                _taskCondition.wait(lock);
                continue;
            }
            task = std::move(_taskQueue.front());
            _taskQueue.pop();
        }
        // The mutex is free here, so tasks can overlap and may call addTask themselves.
        task();
    }
}

} // namespace experimental
} // namespace e2d
