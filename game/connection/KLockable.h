#pragma once
// One plain mutex, only ever a base. Every operation of the paged storage
// holds at most one of these at a time, so lock order never matters.

#include "connection/KNoCopy.h"

#include <mutex>

namespace e2d {

class KLockable : public KNoCopy {
public:
    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

protected:
    KLockable() = default;
    virtual ~KLockable() = 0;

private:
    std::mutex _mutex;
};

} // namespace e2d
