/*
 * Collects functions under a mutex and runs them in batches on the thread that calls runPending.
 */
#include "connection/LocalEngineThreadQueue.h"

namespace e2d {

void LocalEngineThreadQueue::performFunctionInEngineThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _functions.push_back(std::move(function));
}

size_t LocalEngineThreadQueue::runPending()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The mutex is not recursive, so a function that queues another would deadlock if the lock
        // were still held during the calls.
        batch.swap(_functions);
    }
    for (auto& f : batch) {
        if (f) {
            f();
        }
    }
    // Empty functions are skipped above but included in this total.
    return batch.size();
}

size_t LocalEngineThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _functions.size();
}

LocalEngineThreadQueue& LocalEngineThreadQueue::shared()
{
    static LocalEngineThreadQueue queue;
    return queue;
}

} // namespace e2d
