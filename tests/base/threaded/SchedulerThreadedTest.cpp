// Runs under ThreadSanitizer in CI (suites under tests/base/threaded).
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace e2d;

TEST(SchedulerThreaded, HandsOver100000FunctionsFrom8Threads)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12500;

    auto* scheduler = new Scheduler();
    // Written only on the main thread, by the handed-over functions.
    std::vector<int> nextExpected(kThreads, 0);
    int outOfOrder = 0;
    int ran = 0;
    int updatesBeforeFunctions = 0;
    bool updatedThisFrame = false;
    scheduler->schedulePerFrame([&](float) { updatedThisFrame = true; }, &nextExpected, 0, false);

    std::atomic<int> finishedThreads{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInEngineThread([&, t, i] {
                    if (nextExpected[t] != i)
                        ++outOfOrder;
                    nextExpected[t] = i + 1;
                    ++ran;
                    if (updatedThisFrame)
                        ++updatesBeforeFunctions;
                });
                if (i % 1000 == 0)
                    std::this_thread::yield();
            }
            finishedThreads.fetch_add(1);
        });
    }

    // A frame with nothing handed over costs next to nothing, so the wait is
    // bounded in time: a loaded machine may hold the workers for seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((finishedThreads.load() < kThreads || ran < kThreads * kPerThread) &&
           std::chrono::steady_clock::now() < deadline) {
        updatedThisFrame = false;
        scheduler->update(1.0f / 60.0f);
    }
    for (auto& w : workers)
        w.join();
    scheduler->update(1.0f / 60.0f); // nothing further may arrive

    EXPECT_EQ(ran, kThreads * kPerThread);
    EXPECT_EQ(outOfOrder, 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(nextExpected[t], kPerThread);
    // Every function ran after the per-frame updates of its frame.
    EXPECT_EQ(updatesBeforeFunctions, ran);
    scheduler->release();
}
