// Runs under ThreadSanitizer in CI (suites under tests/base/threaded).
#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"
#include "support/FakeSceneGraph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace e2d;

namespace {

// A one-shot gate a task can wait on until the test opens it.
class Gate {
public:
    // Notifies under the lock: a waiter that sees the gate open may return
    // and let the gate be destroyed, which must not happen mid-notify.
    void open()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _cv.notify_all();
    }
    bool waitFor(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _cv.wait_for(lock, limit, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

} // namespace

class AsyncTaskPoolThreaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler = new Scheduler();
        graph.scheduler = scheduler;
    }
    void TearDown() override
    {
        AsyncTaskPool::destroyInstance();
        scheduler->release();
    }

    // Steps frames until the predicate holds (or a generous limit passes).
    template <class Pred> bool stepUntil(Pred pred)
    {
        for (int i = 0; i < 20000; ++i) {
            scheduler->update(0.0f);
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    test::FakeSceneGraph graph;
    Scheduler* scheduler = nullptr;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(AsyncTaskPoolThreaded, TasksOfOneTypeRunAndCallBackInOrder)
{
    std::mutex mutex;
    std::vector<std::string> ran;    // guarded by mutex (written by the worker)
    std::vector<std::string> called; // main thread only
    bool offMainThread = true;
    auto* pool = AsyncTaskPool::getInstance();
    for (const char* name : {"first", "second"}) {
        pool->enqueue(
            AsyncTaskPool::TaskType::IO,
            [&, name](void* param) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                EXPECT_EQ(param, &called);
                called.push_back(name);
            },
            &called,
            [&, name] {
                std::lock_guard<std::mutex> lock(mutex);
                offMainThread = offMainThread && std::this_thread::get_id() != mainThread;
                ran.push_back(name);
            });
    }
    ASSERT_TRUE(stepUntil([&] { return called.size() == 2; }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(called, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(offMainThread);
}

TEST_F(AsyncTaskPoolThreaded, TypesRunInParallel)
{
    Gate networkRan;
    std::atomic<bool> ioFinished{false};
    auto* pool = AsyncTaskPool::getInstance();
    // The IO task waits for the NETWORK task: this only finishes when the
    // two queues are served by different threads.
    pool->enqueue(AsyncTaskPool::TaskType::IO, [&] {
        EXPECT_TRUE(networkRan.waitFor(std::chrono::seconds(30)));
        ioFinished = true;
    });
    pool->enqueue(AsyncTaskPool::TaskType::NETWORK, [&] { networkRan.open(); });
    ASSERT_TRUE(stepUntil([&] { return ioFinished.load(); }));
}

TEST_F(AsyncTaskPoolThreaded, StoppedTasksNeverRunLaterOnesDo)
{
    Gate release, started;
    std::atomic<int> dropped{0};
    std::atomic<bool> later{false};
    auto* pool = AsyncTaskPool::getInstance();
    pool->enqueue(AsyncTaskPool::TaskType::OTHER, [&] {
        started.open();
        release.waitFor(std::chrono::seconds(30));
    });
    ASSERT_TRUE(started.waitFor(std::chrono::seconds(30)));
    for (int i = 0; i < 3; ++i)
        pool->enqueue(AsyncTaskPool::TaskType::OTHER, [&] { ++dropped; });
    pool->stopTasks(AsyncTaskPool::TaskType::OTHER);
    release.open();
    pool->enqueue(AsyncTaskPool::TaskType::OTHER, [&] { later = true; });
    ASSERT_TRUE(stepUntil([&] { return later.load(); }));
    EXPECT_EQ(dropped.load(), 0);
}

TEST_F(AsyncTaskPoolThreaded, DestroyWaitsForTheRunningTaskAndDropsTheRest)
{
    // The running task holds on until the pending one is dropped (dropping
    // it releases what it captured), so destroyInstance is known to be under
    // way while that task still runs, however busy the machine is.
    struct OpenOnRelease {
        explicit OpenOnRelease(Gate* target) : gate(target) {}
        OpenOnRelease(const OpenOnRelease&) = delete;
        OpenOnRelease& operator=(const OpenOnRelease&) = delete;
        ~OpenOnRelease() { gate->open(); }
        Gate* gate;
    };
    Gate started;
    Gate pendingReleased;
    std::atomic<bool> runningSawTheDrop{false};
    std::atomic<bool> runningFinished{false};
    std::atomic<bool> pendingRan{false};
    bool runningCalledBack = false;
    auto* pool = AsyncTaskPool::getInstance();
    pool->enqueue(
        AsyncTaskPool::TaskType::IO, [&](void*) { runningCalledBack = true; }, nullptr,
        [&] {
            started.open();
            runningSawTheDrop = pendingReleased.waitFor(std::chrono::seconds(30));
            runningFinished = true;
        });
    {
        auto releaseSignal = std::make_shared<OpenOnRelease>(&pendingReleased);
        pool->enqueue(AsyncTaskPool::TaskType::IO, [&pendingRan, releaseSignal] { pendingRan = true; });
    }
    ASSERT_TRUE(started.waitFor(std::chrono::seconds(30)));
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(runningSawTheDrop.load());
    EXPECT_TRUE(runningFinished.load());
    EXPECT_FALSE(pendingRan.load());
    scheduler->update(0.0f);
    EXPECT_TRUE(runningCalledBack);

    // A fresh pool after destruction works again; empty callables are refused.
    pool = AsyncTaskPool::getInstance();
    pool->enqueue(AsyncTaskPool::TaskType::IO, nullptr);
    std::atomic<bool> ran{false};
    pool->enqueue(AsyncTaskPool::TaskType::IO, [&] { ran = true; });
    ASSERT_TRUE(stepUntil([&] { return ran.load(); }));
}
