/*
 * Moves bytes through one buffer: the unread bytes lie between the read and write pointers, the
 * free space from the write pointer to the buffer's end. Copies are cut to what fits and return
 * their length, so a caller can carry on in another page. Until reset has obtained a buffer, both
 * pointers are null and copies return 0.
 */
#include "connection/KPage.h"

#include <algorithm>
#include <cstring>

namespace e2d {

KPage::KPage(uint64_t capacity) : _capacity(capacity == 0 ? kDefaultCapacity : capacity) {}

// The derived class frees the buffer: freeBuffer is no longer reachable here.
KPage::~KPage() = default;

bool KPage::reset()
{
    // A buffer once obtained is kept, so resetting a reused page allocates nothing.
    if (_buffer == nullptr) {
        _buffer = allocateBuffer();
    }
    lock();
    _read.store(_buffer, std::memory_order_relaxed);
    _write.store(_buffer, std::memory_order_relaxed);
    unlock();
    return _buffer != nullptr;
}

size_t KPage::peek(void* dst, size_t n)
{
    lock();
    uint8_t* r = _read.load(std::memory_order_relaxed);
    uint8_t* w = _write.load(std::memory_order_relaxed);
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
    uint8_t* r = _read.load(std::memory_order_relaxed);
    uint8_t* w = _write.load(std::memory_order_relaxed);
    size_t k = r == nullptr ? 0 : std::min(static_cast<size_t>(w - r), n);
    // A null dst skips only the copy; the read pointer still advances below.
    if (k > 0 && dst != nullptr) {
        std::memcpy(dst, r, k);
    }
    r += k;
    if (r != nullptr && r == w) {
        _read.store(_buffer, std::memory_order_relaxed);
        _write.store(_buffer, std::memory_order_relaxed);
    } else {
        _read.store(r, std::memory_order_relaxed);
    }
    unlock();
    return k;
}

size_t KPage::write(const void* src, size_t n)
{
    lock();
    uint8_t* w = _write.load(std::memory_order_relaxed);
    // With a capacity of 4,096 and 4,000 bytes written, a request for 200 copies 96 and returns
    // 96.
    size_t k = w == nullptr ? 0 : std::min(static_cast<size_t>(_buffer + _capacity - w), n);
    if (k > 0) {
        std::memcpy(w, src, k);
        _write.store(w + k, std::memory_order_relaxed);
    }
    unlock();
    return k;
}

void KPage::releaseBuffer()
{
    if (_buffer == nullptr) {
        return;
    }
    freeBuffer(_buffer);
    _buffer = nullptr;
    _read.store(nullptr, std::memory_order_relaxed);
    _write.store(nullptr, std::memory_order_relaxed);
}

bool KPage::isFull() const
{
    // The reader may rewind the page during this check. A stale "full" only makes the writer link
    // another page.
    return _write.load(std::memory_order_relaxed) == _buffer + _capacity;
}

} // namespace e2d
