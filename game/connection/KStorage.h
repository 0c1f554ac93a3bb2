#pragma once
// First-in first-out byte stream in 4,096-byte pages, written by exactly one
// thread and read by exactly one other, without a lock around the stream.
//
// The byte count is the hand-over: the writer adds to it (release) only after
// the bytes are in a page and the page is linked, so a reader that loads the
// count (acquire) may copy that many bytes and follow the page links. Each list
// and page has its own mutex, held around one list operation or one copy; no
// operation ever holds two.
//
// Drained pages stay in the store's free list; when the store is destroyed its
// pages go back to the pool (if any), which keeps at most its maximum.

#include "connection/KList.h"
#include "connection/KNoCopy.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace e2d {

class KPage;
class KPageList;

class KStorage : public KNoCopy {
public:
    explicit KStorage(KPageList* pool = nullptr);
    virtual ~KStorage();

    // Writer thread. Appends n bytes; false only when no page could be had
    // (bytes appended before that stay and are counted).
    bool write(const void* src, size_t n);

    // Reader thread. Each takes exactly n bytes or nothing.
    bool read(void* dst, size_t n);
    bool peek(void* dst, size_t n) const;
    bool skip(size_t n);

    // Bytes written and not yet read or skipped (either thread).
    int64_t count() const { return _count.load(std::memory_order_acquire); }

protected:
    virtual KPage* newPage();

private:
    KPage* acquireWritePage();
    bool consume(uint8_t* dst, size_t n);

    KList _freeList;
    KList _dataList; // newest page (being written) first, oldest (being read) last
    KPageList* _pool;
    std::atomic<int64_t> _count{0};
};

} // namespace e2d
