#pragma once
// One page of a byte store: a buffer with a read and a write pointer. The
// writer thread appends at the write pointer and the reader thread consumes at
// the read pointer; each copy holds the page's own mutex. The pointers are
// atomics because the writer checks for a full page without the lock.

#include "connection/KList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace e2d {

class KPage : public KList::Node, public KLockable {
public:
    static constexpr uint64_t kDefaultCapacity = 4096;

    ~KPage() override;

    // Obtains the buffer on first use and empties the page. False when no
    // buffer could be had.
    bool reset();
    size_t peek(void* dst, size_t n);
    // dst may be null to discard. A drained page rewinds to its start.
    size_t read(void* dst, size_t n);
    size_t write(const void* src, size_t n);
    void releaseBuffer();

    bool isFull() const;
    uint64_t capacity() const { return _capacity; }

protected:
    explicit KPage(uint64_t capacity);
    virtual uint8_t* allocateBuffer() = 0;
    virtual void freeBuffer(uint8_t* buffer) = 0;

private:
    uint8_t* _buffer = nullptr;
    std::atomic<uint8_t*> _read{nullptr};
    std::atomic<uint8_t*> _write{nullptr};
    uint64_t _capacity;
};

} // namespace e2d
