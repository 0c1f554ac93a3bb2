#include "2d/threaded/HeldDisk.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// This program's own fsync comes before the C library's for every caller in
// the process; without a held disk it passes straight through.

namespace {

struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;     // guarded by mutex
    bool letGo = false;     // guarded by mutex
    int held = 0;           // guarded by mutex
    bool outwaited = false; // guarded by mutex
};

Hold& hold()
{
    static Hold instance;
    return instance;
}

int systemFsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (next)
        return next(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

} // namespace

extern "C" int fsync(int fd)
{
    Hold& h = hold();
    {
        std::unique_lock<std::mutex> lock(h.mutex);
        if (h.armed && !h.letGo) {
            ++h.held;
            h.changed.notify_all();
            if (!h.changed.wait_for(lock, std::chrono::seconds(20), [&h] { return h.letGo; }))
                h.outwaited = true;
        }
    }
    return systemFsync(fd);
}

namespace e2d::test {

HeldDisk::HeldDisk()
{
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.armed = true;
    h.letGo = false;
    h.held = 0;
    h.outwaited = false;
}

HeldDisk::~HeldDisk()
{
    letGo();
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.armed = false;
}

bool HeldDisk::waitForAHeldWrite()
{
    Hold& h = hold();
    std::unique_lock<std::mutex> lock(h.mutex);
    return h.changed.wait_for(lock, std::chrono::minutes(1), [&h] { return h.held > 0; });
}

void HeldDisk::letGo()
{
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.letGo = true;
    h.changed.notify_all();
}

bool HeldDisk::aWriteOutwaitedTheHold() const
{
    Hold& h = hold();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.outwaited;
}

} // namespace e2d::test
