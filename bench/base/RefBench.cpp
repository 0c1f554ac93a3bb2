// Reference counting must cost no more than a plain counter, and handing
// objects to the pool must cost about what collecting them in a vector and
// releasing them by hand does. The pool keeps its storage between clears, so
// every vector floor keeps its capacity too: the pairs differ in the code
// under test, not in who allocates.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/legacy/ccArray.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class BenchRef : public e2d::Ref {
public:
    BenchRef() = default;
};

// Floor: the same increments and decrements on a plain member.
struct PlainCounter {
    unsigned count = 1;
};

void BM_PlainCounterIncDec(benchmark::State& state)
{
    PlainCounter c;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            ++c.count;
            benchmark::DoNotOptimize(c.count);
            --c.count;
            benchmark::DoNotOptimize(c.count);
        }
    }
}
BENCHMARK(BM_PlainCounterIncDec);

void BM_RetainRelease(benchmark::State& state)
{
    state.SetLabel("floor: BM_PlainCounterIncDec");
    auto* obj = new BenchRef();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            obj->retain();
            benchmark::DoNotOptimize(obj);
            obj->release();
            benchmark::DoNotOptimize(obj);
        }
    }
    obj->release();
}
BENCHMARK(BM_RetainRelease);

// Peer: create 1000 objects, keep them in a vector, release them by hand.
void BM_CreateAndReleaseByHand(benchmark::State& state)
{
    std::vector<e2d::Ref*> held;
    held.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            held.push_back(new BenchRef());
        }
        for (e2d::Ref* r : held) {
            r->release();
        }
        held.clear();
    }
}
BENCHMARK(BM_CreateAndReleaseByHand);

void BM_CreateAutoreleaseAndClear(benchmark::State& state)
{
    state.SetLabel("peer: BM_CreateAndReleaseByHand");
    e2d::AutoreleasePool* pool = e2d::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            (new BenchRef())->autorelease();
        }
        pool->clear();
    }
}
BENCHMARK(BM_CreateAutoreleaseAndClear);

// The pool alone, without allocation: against BM_VectorAppendRetained.
void BM_AutoreleaseAndClear(benchmark::State& state)
{
    state.SetLabel("floor: BM_VectorAppendRetained");
    auto* obj = new BenchRef();
    e2d::AutoreleasePool* pool = e2d::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            obj->retain();
            obj->autorelease();
        }
        pool->clear();
    }
    obj->release();
}
BENCHMARK(BM_AutoreleaseAndClear);

// Floor of the pool: a vector that keeps its storage, retaining on the way in
// and releasing on the way out.
void BM_VectorAppendRetained(benchmark::State& state)
{
    auto* obj = new BenchRef();
    std::vector<e2d::Ref*> v;
    v.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            obj->retain();
            v.push_back(obj);
        }
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            (*it)->release();
        }
        v.clear();
    }
    obj->release();
}
BENCHMARK(BM_VectorAppendRetained);

// Floor of the ccArray case, which makes a new array each time: a new vector
// each time, with the same retains and releases.
void BM_VectorAppendRetainedFresh(benchmark::State& state)
{
    auto* obj = new BenchRef();
    for (auto _ : state) {
        std::vector<e2d::Ref*> v;
        for (int i = 0; i < 1000; ++i) {
            obj->retain();
            v.push_back(obj);
        }
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            (*it)->release();
        }
        benchmark::DoNotOptimize(v.data());
    }
    obj->release();
}
BENCHMARK(BM_VectorAppendRetainedFresh);

void BM_CcArrayAppend(benchmark::State& state)
{
    state.SetLabel("floor: BM_VectorAppendRetainedFresh");
    auto* obj = new BenchRef();
    for (auto _ : state) {
        e2d::ccArray* arr = e2d::ccArrayNew(0);
        for (int i = 0; i < 1000; ++i) {
            e2d::ccArrayAppendObjectWithResize(arr, obj);
        }
        e2d::ccArrayFree(arr);
    }
    obj->release();
}
BENCHMARK(BM_CcArrayAppend);

} // namespace
