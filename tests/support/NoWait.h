#pragma once
// For tests of reads that must never wait on a FIFO: the read runs on a
// thread of its own, and when it has not come back long after any refusal
// would have, the FIFOs it may be waiting on are opened for writing and
// closed again, which lets a waiting open return. The test then fails where
// it would otherwise hang.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace e2d::test {

// Far longer than a refusal takes, even on a loaded machine.
inline constexpr std::chrono::seconds kNoWaitDeadline{30};

// True when `read` came back by the deadline; false when it had to be let
// out of a wait on one of `fifos`.
inline bool returnsWithoutWaiting(const std::function<void()>& read, const std::vector<std::string>& fifos)
{
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    const bool inTime = done.wait_for(kNoWaitDeadline) == std::future_status::ready;
    // A reader let out may open the next FIFO (or the same one again).
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        for (const std::string& fifo : fifos) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }
    reader.join();
    done.get();
    return inTime;
}

} // namespace e2d::test
