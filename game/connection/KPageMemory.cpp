/*
 * Backs a page with heap memory and keeps a process-wide count, raised by each successful
 * allocation and lowered by each free.
 */
#include "connection/KPageMemory.h"

#include <atomic>
#include <new>

namespace e2d {

namespace {
std::atomic<int64_t> s_liveKPageMemory{0};
}

KPageMemory::~KPageMemory()
{
    releaseBuffer();
}

int64_t KPageMemory::liveBuffers()
{
    return s_liveKPageMemory.load(std::memory_order_relaxed);
}

uint8_t* KPageMemory::allocateBuffer()
{
    // Running out of memory gives null here instead of an exception, and reset turns that into
    // false.
    auto* p = new (std::nothrow) uint8_t[capacity()];
    if (p != nullptr) {
        s_liveKPageMemory.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void KPageMemory::freeBuffer(uint8_t* buffer)
{
    delete[] buffer;
    s_liveKPageMemory.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace e2d
