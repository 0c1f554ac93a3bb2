// Per-frame cost of the scheduler's update targets and timers, and the cost of
// one custom event reaching 1,000 listeners, each beside a floor: the same
// callbacks called from a plain vector loop. "per_item" is the time per
// target, timer or listener.

#include "base/Scheduler.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int kTargets = 10000;
constexpr int kListeners = 1000;

void setPerItem(benchmark::State& state, int items)
{
    // The rate is items times iterations over the elapsed time, and kInvert turns it into seconds
    // per item: 10,000 items over 100 iterations in 0.05 s is 20 million items a second, shown as
    // 50 ns.
    state.counters["per_item"] =
        benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Floor: the same 10,000 callbacks called from a vector.
void BM_Floor_CallbackLoop(benchmark::State& state)
{
    // Sized once and never grown, because the callbacks hold a reference to it and write to its
    // elements by index.
    std::vector<int> counters(kTargets);
    std::vector<std::function<void(float)>> callbacks;
    for (int i = 0; i < kTargets; ++i)
        callbacks.emplace_back([&counters, i](float) { ++counters[static_cast<size_t>(i)]; });
    for (auto _ : state) {
        for (auto& callback : callbacks)
            callback(0.016f);
        // Makes the compiler treat the counter writes as observed, so it cannot drop or merge them
        // across iterations.
        benchmark::ClobberMemory();
    }
    setPerItem(state, kTargets);
}
BENCHMARK(BM_Floor_CallbackLoop);

void BM_Scheduler_UpdateTargets(benchmark::State& state)
{
    auto* scheduler = new e2d::Scheduler();
    std::vector<int> counters(kTargets);
    // Each target is the address of its own counter, so all 10,000 differ. The third argument
    // cycles through -1, 0 and 1 as i goes 0, 1, 2, which gives 3,334 targets -1 and 3,333 each of
    // the other two.
    for (int i = 0; i < kTargets; ++i)
        scheduler->schedulePerFrame([&counters, i](float) { ++counters[static_cast<size_t>(i)]; },
                                    &counters[static_cast<size_t>(i)], i % 3 - 1, false);
    for (auto _ : state) {
        scheduler->update(0.016f);
        benchmark::ClobberMemory();
    }
    setPerItem(state, kTargets);
    scheduler->release();
}
BENCHMARK(BM_Scheduler_UpdateTargets);

// Floor for timers: the callbacks plus the elapsed-time bookkeeping a timer
// does, in a plain loop.
void BM_Floor_TimerLoop(benchmark::State& state)
{
    struct PlainTimer {
        float elapsed = 0.0f;
        float interval = 0.0f;
        std::function<void(float)> callback;
    };
    std::vector<int> counters(kTargets);
    std::vector<PlainTimer> timers(kTargets);
    for (int i = 0; i < kTargets; ++i)
        timers[static_cast<size_t>(i)].callback = [&counters, i](float) { ++counters[static_cast<size_t>(i)]; };
    for (auto _ : state) {
        for (auto& timer : timers) {
            timer.elapsed += 0.016f;
            // The interval stays 0 here, so step equals elapsed: 0.016 passes the test, the
            // callback gets 0.016 and elapsed returns to 0. Every timer therefore fires on every
            // pass.
            const float step = timer.interval > 0.0f ? timer.interval : timer.elapsed;
            if (timer.elapsed >= step) {
                timer.callback(step);
                timer.elapsed -= step;
            }
        }
        benchmark::ClobberMemory();
    }
    setPerItem(state, kTargets);
}
BENCHMARK(BM_Floor_TimerLoop);

void BM_Scheduler_Timers(benchmark::State& state)
{
    // Must be between 1 and 10, since it divides i below and the remainder indexes the ten keys.
    const int timersPerTarget = static_cast<int>(state.range(0));
    auto* scheduler = new e2d::Scheduler();
    std::vector<int> counters(kTargets);
    const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (int i = 0; i < kTargets; ++i) {
        // Rounds i down to the first index of its group, so neighbouring timers share a target and
        // differ by key. With 10 per target, i = 37 gives the address of counter 30 and key "h".
        void* target = &counters[static_cast<size_t>(i / timersPerTarget * timersPerTarget)];
        scheduler->schedule([&counters, i](float) { ++counters[static_cast<size_t>(i)]; }, target, 0.0f, false,
                            keys[static_cast<size_t>(i % timersPerTarget)]);
    }
    scheduler->update(0.0f); // start the clocks
    for (auto _ : state) {
        scheduler->update(0.016f);
        benchmark::ClobberMemory();
    }
    setPerItem(state, kTargets);
    scheduler->release();
}
// Both runs have 10,000 timers, so their per_item figures compare directly: 10,000 targets with
// one timer each, then 1,000 targets with ten.
BENCHMARK(BM_Scheduler_Timers)->Arg(1)->Arg(10);

// Floor: 1,000 listener callbacks called from a vector with the event.
void BM_Floor_ListenerLoop(benchmark::State& state)
{
    int calls = 0;
    std::vector<std::function<void(e2d::EventCustom*)>> callbacks(kListeners, [&calls](e2d::EventCustom*) { ++calls; });
    e2d::EventCustom event("bench");
    for (auto _ : state) {
        for (auto& callback : callbacks) {
            callback(&event);
            // None of these callbacks stops the event, so the check only adds its cost and all
            // 1,000 run.
            if (event.isStopped())
                break;
        }
        benchmark::ClobberMemory();
    }
    setPerItem(state, kListeners);
}
BENCHMARK(BM_Floor_ListenerLoop);

void BM_Dispatcher_CustomEvent(benchmark::State& state)
{
    auto* dispatcher = new e2d::EventDispatcher();
    dispatcher->setEnabled(true);
    int calls = 0;
    for (int i = 0; i < kListeners; ++i)
        dispatcher->addCustomEventListener("bench", [&calls](e2d::EventCustom*) { ++calls; });
    // Kept outside the timed loop so that the figures leave out the sorting.
    dispatcher->dispatchCustomEvent("bench"); // sorts once
    for (auto _ : state) {
        // Built inside the timed loop, unlike the floor's single event, so per_item includes a
        // thousandth of its construction and destruction.
        e2d::EventCustom event("bench");
        dispatcher->dispatchEvent(&event);
        benchmark::ClobberMemory();
    }
    setPerItem(state, kListeners);
    dispatcher->release();
}
BENCHMARK(BM_Dispatcher_CustomEvent);

} // namespace
