#include "connection/KPage.h"

#include <algorithm>
#include <cstring>

KPage::KPage(uint64_t capacity) : capacity_(capacity == 0 ? kDefaultCapacity : capacity) {}

// The derived class frees the buffer: freeBuffer is no longer reachable here.
KPage::~KPage() = default;

bool KPage::reset()
{
    if (buffer_ == nullptr) {
        buffer_ = allocateBuffer();
    }
    lock();
    read_.store(buffer_, std::memory_order_relaxed);
    write_.store(buffer_, std::memory_order_relaxed);
    unlock();
    return buffer_ != nullptr;
}

size_t KPage::peek(void* dst, size_t n)
{
    lock();
    uint8_t* r = read_.load(std::memory_order_relaxed);
    uint8_t* w = write_.load(std::memory_order_relaxed);
    size_t k = r == nullptr ? 0 : std::min(static_cast<size_t>(w - r), n);
    if (k > 0) {
        std::memcpy(dst, r, k);
    }
    unlock();
    return k;
}

size_t KPage::read(void* dst, size_t n)
{
    lock();
    uint8_t* r = read_.load(std::memory_order_relaxed);
    uint8_t* w = write_.load(std::memory_order_relaxed);
    size_t k = r == nullptr ? 0 : std::min(static_cast<size_t>(w - r), n);
    if (k > 0 && dst != nullptr) {
        std::memcpy(dst, r, k);
    }
    r += k;
    if (r != nullptr && r == w) {
        read_.store(buffer_, std::memory_order_relaxed);
        write_.store(buffer_, std::memory_order_relaxed);
    } else {
        read_.store(r, std::memory_order_relaxed);
    }
    unlock();
    return k;
}

size_t KPage::write(const void* src, size_t n)
{
    lock();
    uint8_t* w = write_.load(std::memory_order_relaxed);
    size_t k = w == nullptr ? 0 : std::min(static_cast<size_t>(buffer_ + capacity_ - w), n);
    if (k > 0) {
        std::memcpy(w, src, k);
        write_.store(w + k, std::memory_order_relaxed);
    }
    unlock();
    return k;
}

void KPage::releaseBuffer()
{
    if (buffer_ == nullptr) {
        return;
    }
    freeBuffer(buffer_);
    buffer_ = nullptr;
    read_.store(nullptr, std::memory_order_relaxed);
    write_.store(nullptr, std::memory_order_relaxed);
}

bool KPage::isFull() const
{
    return write_.load(std::memory_order_relaxed) == buffer_ + capacity_;
}
