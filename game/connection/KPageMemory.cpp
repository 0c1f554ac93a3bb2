#include "connection/KPageMemory.h"

#include <atomic>
#include <new>

namespace e2d {

namespace {
std::atomic<int64_t> gKPageMemoryLive{0};
}

KPageMemory::~KPageMemory()
{
    releaseBuffer();
}

int64_t KPageMemory::liveBuffers()
{
    return gKPageMemoryLive.load(std::memory_order_relaxed);
}

uint8_t* KPageMemory::allocateBuffer()
{
    auto* p = new (std::nothrow) uint8_t[capacity()];
    if (p != nullptr) {
        gKPageMemoryLive.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void KPageMemory::freeBuffer(uint8_t* buffer)
{
    delete[] buffer;
    gKPageMemoryLive.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace e2d
