/*
 * Carries a byte stream through pages that circulate: the writer fills the page at the first end
 * of _dataList, the reader drains the one at the last end and retires it to _freeList, and the
 * writer looks there before it turns to the pool or a new page. read and skip share consume, while
 * peek walks the same pages and changes nothing. Both threads must be done with the store before
 * it is destroyed, because the destructor walks the lists without locking them.
 */
#include "connection/KStorage.h"

#include "connection/KPageList.h"
#include "connection/KPageMemory.h"

#include <algorithm>

namespace e2d {

namespace {

// Returns null for an empty list, since remove passes a null node through. Otherwise the caller
// owns the page.
KPage* kstorageTakeLast(KList& list)
{
    list.lock();
    auto* page = static_cast<KPage*>(list.remove(list.last()));
    list.unlock();
    return page;
}

} // namespace

KStorage::KStorage(KPageList* pool) : _pool(pool) {}

KStorage::~KStorage()
{
    _count.store(0, std::memory_order_relaxed);
    while (KList::Node* n = _dataList.last()) {
        _freeList.pushBack(_dataList.remove(n));
    }
    if (_pool != nullptr) {
        while (KList::Node* n = _freeList.last()) {
            _freeList.remove(n);
            // Other stores may use the pool at the same time, so it is locked for each push.
            _pool->lock();
            _pool->pushBack(n); // the pool deletes pages beyond its maximum
            _pool->unlock();
        }
    }
    // _freeList's destructor deletes whatever is left.
}

KPage* KStorage::newPage()
{
    return new KPageMemory(_pool != nullptr ? _pool->pageSize() : 0);
}

KPage* KStorage::acquireWritePage()
{
    // Only this thread pushes at the first end, so first() is stable here.
    if (auto* page = static_cast<KPage*>(_dataList.first()); page != nullptr && !page->isFull()) {
        return page;
    }
    auto link = [this](KPage* page) {
        _dataList.lock();
        // The page has been reset by now, so the reader cannot meet one without a buffer.
        // _dataList has no maximum, so this push cannot delete the page returned below.
        _dataList.pushFront(page);
        _dataList.unlock();
        return page;
    };
    while (KPage* page = kstorageTakeLast(_freeList)) {
        if (page->reset()) {
            return link(page);
        }
        delete page;
    }
    if (_pool != nullptr) {
        while (KPage* page = kstorageTakeLast(*_pool)) {
            if (page->reset()) {
                return link(page);
            }
            delete page;
        }
    }
    KPage* page = newPage();
    if (page == nullptr) {
        return nullptr;
    }
    if (!page->reset()) {
        delete page;
        return nullptr;
    }
    return link(page);
}

bool KStorage::write(const void* src, size_t n)
{
    if (src == nullptr || n == 0) {
        return true;
    }
    auto* p = static_cast<const uint8_t*>(src);
    while (n > 0) {
        KPage* page = acquireWritePage();
        if (page == nullptr) {
            return false;
        }
        // Only this thread fills the page, so one found not full has room and k is at least 1.
        // With 4,096-byte pages, 5,000 bytes into an empty store go in as 4,096 and then 904.
        size_t k = page->write(p, n);
        _count.fetch_add(static_cast<int64_t>(k), std::memory_order_acq_rel);
        p += k;
        n -= k;
    }
    return true;
}

bool KStorage::consume(uint8_t* dst, size_t n)
{
    if (n == 0) {
        return true;
    }
    if (_count.load(std::memory_order_acquire) < static_cast<int64_t>(n)) {
        return false;
    }
    // Only the reader lowers the count, so the check above still holds here.
    _count.fetch_sub(static_cast<int64_t>(n), std::memory_order_acq_rel);
    // The counted bytes guarantee a last page; only this thread removes it.
    auto* page = static_cast<KPage*>(_dataList.last());
    size_t k = page->read(dst, n);
    size_t remaining = n - k;
    while (remaining > 0) {
        // Bytes still owed must lie in a newer page, so the writer has left this one and it can be
        // retired. With 96 bytes unread here and n at 200, the next page supplies 104. A page
        // drained exactly at the end of a request stays linked, as the writer may still be filling
        // it.
        _dataList.lock();
        _dataList.remove(page);
        auto* next = static_cast<KPage*>(_dataList.last());
        _dataList.unlock();
        _freeList.lock();
        _freeList.pushBack(page);
        _freeList.unlock();
        if (dst != nullptr) {
            dst += k;
        }
        page = next;
        k = page->read(dst, remaining);
        remaining -= k;
    }
    return true;
}

bool KStorage::read(void* dst, size_t n)
{
    return consume(static_cast<uint8_t*>(dst), n);
}

bool KStorage::skip(size_t n)
{
    return consume(nullptr, n);
}

bool KStorage::peek(void* dst, size_t n) const
{
    if (n == 0) {
        return true;
    }
    if (_count.load(std::memory_order_acquire) < static_cast<int64_t>(n)) {
        return false;
    }
    auto* out = static_cast<uint8_t*>(dst);
    auto* page = static_cast<KPage*>(_dataList.last());
    while (n > 0) {
        size_t k = page->peek(out, n);
        out += k;
        n -= k;
        // Step to the newer page only while bytes are owed: the newest page has no prev.
        if (n > 0) {
            page = static_cast<KPage*>(page->prev());
        }
    }
    return true;
}

} // namespace e2d
