#pragma once
// Runs blocking work off the main thread, one worker per task type, and hands
// each task's completion callback back to the main thread through the
// director's scheduler (Scheduler::performFunctionInEngineThread). Work of
// one type never waits behind another type; tasks of one type run in queue
// order, and their callbacks arrive in the same order.
//
// The workers start on the first getInstance and are stopped and joined by
// destroyInstance, which drops pending tasks (a running task finishes and its
// callback is still posted). getInstance and destroyInstance are main-thread
// only; enqueue and stopTasks may be called from any thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace e2d {

class AsyncTaskPool {
public:
    enum class TaskType {
        IO = 0,
        NETWORK = 1,
        OTHER = 2,
    };
    static constexpr int kTaskTypeCount = 3;

    typedef std::function<void(void*)> TaskCallBack;

    // Creates the pool (and its three workers) on first use; null only when
    // it cannot be allocated.
    static AsyncTaskPool* getInstance();
    static void destroyInstance();

    // Drops every pending task of that type with its callback; the task
    // being run is not interrupted and the worker keeps serving.
    void stopTasks(TaskType type);

    // The task runs on the type's worker; then the callback runs with the
    // parameter on the main thread. Empty callables are refused.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, std::function<void()> task);
    void enqueue(TaskType type, std::function<void()> task);

private:
    struct AsyncTaskCallBack {
        TaskCallBack callback;
        void* callbackParam;
    };

    class ThreadTasks {
    public:
        ThreadTasks();
        // Stops: drops what is pending, wakes and joins the worker.
        ~ThreadTasks();

        void stopTasks();
        void enqueue(const TaskCallBack& callback, void* callbackParam, std::function<void()> task);

    private:
        void run();

        // Guards _tasks, _taskCallBacks and _stop. Never held while a task
        // runs or while its callback is posted.
        std::mutex _queueMutex;
        std::condition_variable _condition;
        std::deque<std::function<void()>> _tasks;
        std::deque<AsyncTaskCallBack> _taskCallBacks; // in step with _tasks
        bool _stop = false;
        std::thread _thread; // last: starts once the queues exist
    };

    AsyncTaskPool() = default;
    ~AsyncTaskPool();

    ThreadTasks _threadTasks[kTaskTypeCount];
};

} // namespace e2d
