/*
 * Runs tasks in the background, with a queue and a worker thread for each task type, so tasks of
 * one type run one at a time in the order queued. A finished task's callback is handed to the
 * scheduler to run on the engine thread. Tasks and callbacks sit in two parallel queues that must
 * be pushed, popped and cleared together under the queue mutex.
 */
#include "base/AsyncTaskPool.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <new>

namespace e2d {

namespace {
AsyncTaskPool* s_asyncTaskPool = nullptr;
} // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_asyncTaskPool)
        s_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
    return s_asyncTaskPool;
}

// Blocks until any task now running has returned, because each worker is joined.
void AsyncTaskPool::destroyInstance()
{
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::~AsyncTaskPool() = default; // members die OTHER, NETWORK, IO

// Drops only what is still queued; a task already running finishes and its callback is still
// delivered.
void AsyncTaskPool::stopTasks(TaskType type)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kTaskTypeCount) {
        log("AsyncTaskPool::stopTasks: task type %d refused: no such queue", index);
        return;
    }
    _threadTasks[index].stopTasks();
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            std::function<void()> task)
{
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kTaskTypeCount) {
        log("AsyncTaskPool::enqueue: task type %d refused: no such queue", index);
        return;
    }
    // Calling an empty std::function throws, which on the worker thread would end the process.
    // When both are empty the log names the task.
    if (!task || !callback) {
        log("AsyncTaskPool::enqueue: task refused: %s is empty", task ? "the callback" : "the task");
        return;
    }
    _threadTasks[index].enqueue(callback, callbackParam, std::move(task));
}

void AsyncTaskPool::enqueue(TaskType type, std::function<void()> task)
{
    // The do-nothing callback satisfies the check for an empty one.
    enqueue(
        type, [](void*) {}, nullptr, std::move(task));
}

// run() may begin before this constructor returns, so the members it uses must be declared ahead
// of _thread.
AsyncTaskPool::ThreadTasks::ThreadTasks() : _thread([this] { run(); }) {}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        _tasks.clear();
        _taskCallBacks.clear();
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::stopTasks()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    _tasks.clear();
    _taskCallBacks.clear();
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallBack& callback, void* callbackParam, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop)
            return;
        _tasks.push_back(std::move(task));
        _taskCallBacks.push_back(AsyncTaskCallBack{callback, callbackParam});
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack callback;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The condition is tested before sleeping, so a task queued before the worker got here
            // is not missed.
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Woken with nothing queued, so _stop must be set.
            if (_tasks.empty())
                return;
            task = std::move(_tasks.front());
            _tasks.pop_front();
            callback = std::move(_taskCallBacks.front());
            _taskCallBacks.pop_front();
        }

        // Run without the lock, so others can enqueue meanwhile.
        task();

        Scheduler* scheduler = DirectorSeam::scheduler();
        if (!scheduler) {
            log("AsyncTaskPool: a task's callback was dropped: no scheduler to hand it to");
            continue;
        }
        // callbackParam is a bare pointer and must stay valid until the engine thread has run
        // this.
        scheduler->performFunctionInEngineThread(
            [callback = std::move(callback)] { callback.callback(callback.callbackParam); });
    }
}

} // namespace e2d
