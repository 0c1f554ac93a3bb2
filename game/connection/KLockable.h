#pragma once
// One plain mutex, only ever a base. Every operation of the paged storage
// holds at most one of these at a time, so lock order never matters.

#include "connection/KNoCopy.h"

#include <mutex>

class KLockable : public KNoCopy {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

protected:
    KLockable() = default;
    virtual ~KLockable() = 0;

private:
    std::mutex mutex_;
};
