#include "support/AllocationProbe.h"

#include <atomic>
#include <mutex>

extern "C" {
// Provided by the sanitizer runtimes; absent (null) in plain builds.
__attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                                       std::size_t),
                                                                    void (*freeHook)(const volatile void*));
}

namespace e2dtest {

namespace {

std::atomic<int> s_armed{0};
std::atomic<std::size_t> s_largest{0};

// Runs inside the allocator: nothing here may allocate or lock.
void probeOnMalloc(const volatile void*, std::size_t size)
{
    if (s_armed.load(std::memory_order_relaxed) == 0)
        return;
    std::size_t seen = s_largest.load(std::memory_order_relaxed);
    while (size > seen && !s_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void probeOnFree(const volatile void*) {}

bool probeInstall()
{
    static std::once_flag once;
    static bool installed = false;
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

} // namespace e2dtest
