#include "connection/LocalEngineThreadQueue.h"

void LocalEngineThreadQueue::performFunctionInEngineThread(std::function<void()> function)
{
    std::lock_guard<std::mutex> lock(mutex_);
    functions_.push_back(std::move(function));
}

size_t LocalEngineThreadQueue::runPending()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(functions_);
    }
    for (auto& f : batch) {
        if (f) {
            f();
        }
    }
    return batch.size();
}

size_t LocalEngineThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return functions_.size();
}

LocalEngineThreadQueue& LocalEngineThreadQueue::shared()
{
    static LocalEngineThreadQueue queue;
    return queue;
}
