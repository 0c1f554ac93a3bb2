/*
 * Counts heap requests through hooks that the sanitizer runtime calls on each allocation and free.
 * The hooks go in once per process and stay; they count only while at least one probe is alive.
 * The counters are shared by the whole process, so making a probe zeroes them for any other probe
 * still living. They are atomics because allocations on any thread update them.
 */
#include "support/AllocationProbe.h"

#include <atomic>
#include <mutex>

extern "C" {
// Provided by the sanitizer runtimes; absent (null) in plain builds.
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                                       std::size_t),
                                                                    void (*freeHook)(const volatile void*));
__attribute__((weak)) std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace e2dtest {

namespace {

std::atomic<int> s_armed{0};
std::atomic<std::size_t> s_largest{0};
std::atomic<std::size_t> s_total{0};
// Signed, because freeing a block made before the probe takes this below zero.
std::atomic<long long> s_held{0};
std::atomic<long long> s_peak{0};

template <class T> void raise(std::atomic<T>& most, T value)
{
    T seen = most.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once the stored value is at least as large.
    // With 64 stored and a value of 100, another thread storing 128 first ends it without a write.
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// Run inside the allocator: nothing here may allocate or lock.
void probeOnMalloc(const volatile void*, std::size_t size)
{
    if (s_armed.load(std::memory_order_relaxed) == 0)
        return;
    raise(s_largest, size);
    s_total.fetch_add(size, std::memory_order_relaxed);
    // fetch_add returns the sum from before the addition, so size is added again: 100 held plus a
    // request of 50 gives a peak candidate of 150.
    raise(s_peak,
          s_held.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size));
}

void probeOnFree(const volatile void* p)
{
    if (s_armed.load(std::memory_order_relaxed) == 0 || !__sanitizer_get_allocated_size)
        return;
    s_held.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

bool probeInstall()
{
    static std::once_flag once;
    static bool installed = false;
    // Installing again would add a second pair of hooks and count each block twice, so the first
    // result is kept for later calls.
    std::call_once(once, [] {
        installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                    __sanitizer_install_malloc_and_free_hooks(probeOnMalloc, probeOnFree) != 0;
    });
    return installed;
}

} // namespace

bool AllocationProbe::available()
{
    return probeInstall();
}

AllocationProbe::AllocationProbe()
{
    probeInstall();
    s_largest.store(0);
    s_total.store(0);
    s_held.store(0);
    s_peak.store(0);
    // Armed only after the counters are zeroed, so earlier requests are not counted.
    s_armed.fetch_add(1);
}

AllocationProbe::~AllocationProbe()
{
    s_armed.fetch_sub(1);
}

std::size_t AllocationProbe::largest() const
{
    return s_largest.load();
}

std::size_t AllocationProbe::total() const
{
    return s_total.load();
}

std::size_t AllocationProbe::peak() const
{
    // The peak starts at zero and is only raised, so the cast never sees a negative number.
    return static_cast<std::size_t>(s_peak.load());
}

} // namespace e2dtest
