#pragma once
// The audio engine's decoding threads: a fixed set of workers taking tasks
// from one FIFO queue. Destruction stops and joins the workers; tasks still
// queued then are dropped without running.
// Threads: addTask from any thread; construction and destruction on one.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace e2d {
namespace experimental {

class AudioWorkerPool {
public:
    explicit AudioWorkerPool(size_t threads = 4);
    ~AudioWorkerPool();
    AudioWorkerPool(const AudioWorkerPool&) = delete;
    AudioWorkerPool& operator=(const AudioWorkerPool&) = delete;

    void addTask(std::function<void()> task);

private:
    void threadLoop();

    std::vector<std::thread> _workers;
    std::queue<std::function<void()>> _taskQueue;
    std::mutex _queueMutex; // guards _taskQueue and _stop
    std::condition_variable _taskCondition;
    bool _stop = false;
};

} // namespace experimental
} // namespace e2d
