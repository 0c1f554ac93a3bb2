#include "platform/PreferenceStoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace e2d {

namespace {

// The holder's id from the first bytes of its lock file, as a holder writes
// it: decimal digits without a leading zero and a newline, nothing else; 0
// for anything else (a holder that has not written it yet, or a file
// someone else wrote), so the id named is always the file's text.
pid_t preferenceLockHolder(int fd)
{
    char text[PreferenceStoreLock::kMaxLockFileBytes];
    const ssize_t got = ::pread(fd, text, sizeof(text), 0);
    if (got <= 0 || text[0] == '0')
        return 0;
    long long id = 0;
    ssize_t i = 0;
    for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
        id = id * 10 + (text[i] - '0');
        if (id > INT_MAX)
            return 0;
    }
    if (i == 0 || i + 1 != got || text[i] != '\n')
        return 0;
    return static_cast<pid_t>(id);
}

} // namespace

PreferenceStoreLock::PreferenceStoreLock(const std::string& lockPath)
{
    // Not blocking: a FIFO put at the lock's name is refused below, not
    // waited on.
    _fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (_fd < 0) {
        _why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return;
    }
    struct stat info {};
    if (::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        _why = "it is not a regular file";
        ::close(_fd);
        _fd = -1;
        return;
    }
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            _state = State::HeldByAnother;
            _holder = preferenceLockHolder(_fd);
        } else {
            _why = std::strerror(error);
        }
        ::close(_fd);
        _fd = -1;
        return;
    }
    _state = State::Held;
    // In place, not through a new file and a rename: the lock belongs to
    // this file, and a file renamed over it would be one nobody holds.
    // A write that fails leaves the lock held all the same; only the
    // holder's name is missing for whoever finds it taken.
    const std::string id = std::to_string(::getpid()) + "\n";
    const bool named = ::pwrite(_fd, id.data(), id.size(), 0) == static_cast<ssize_t>(id.size()) &&
                       ::ftruncate(_fd, static_cast<off_t>(id.size())) == 0;
    (void)named;
}

PreferenceStoreLock::~PreferenceStoreLock()
{
    if (_fd >= 0)
        ::close(_fd);
}

} // namespace e2d
