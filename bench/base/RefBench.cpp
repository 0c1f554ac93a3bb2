// Reference counting must cost no more than a plain counter, and handing
// objects to the pool must cost about what collecting them in a vector and
// releasing them by hand does.

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/ccArray.h"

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
    held.reserve(150);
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

// ccArray append/remove-all against a std::vector doing the same retains.
void BM_VectorAppendRetained(benchmark::State& state)
{
    auto* obj = new BenchRef();
    std::vector<e2d::Ref*> v;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            obj->retain();
            v.push_back(obj);
        }
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            (*it)->release();
        }
        v.clear();
        v.shrink_to_fit();
    }
    obj->release();
}
BENCHMARK(BM_VectorAppendRetained);

void BM_CcArrayAppend(benchmark::State& state)
{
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
