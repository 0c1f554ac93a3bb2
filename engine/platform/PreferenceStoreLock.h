#pragma once
// One process at a time writes a preferences file: this is a lock on a file
// beside it, taken without waiting and held for the lock object's life. The
// kernel drops it when the holder ends, however it ends, so a lock file a
// crashed process left behind holds nobody. The holder writes its process id
// into the file, so a process that finds the lock taken can say who has it.
// The file is never opened through a symbolic link and only a regular file
// is locked; no child the process starts inherits it.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace e2d {

class PreferenceStoreLock {
public:
    enum class State {
        Held,          // this object holds the lock
        HeldByAnother, // another process (or another object of this one) holds it
        Unavailable,   // no lock could be made (see why())
    };

    // Tries once; never waits.
    explicit PreferenceStoreLock(const std::string& lockPath);
    ~PreferenceStoreLock();
    PreferenceStoreLock(const PreferenceStoreLock&) = delete;
    PreferenceStoreLock& operator=(const PreferenceStoreLock&) = delete;

    State state() const { return _state; }
    // With HeldByAnother: the holder's process id as its lock file gives it,
    // 0 when the file holds none (yet).
    pid_t holder() const { return _holder; }
    // With Unavailable: what kept the lock from being made.
    const std::string& why() const { return _why; }

    // The most bytes of a lock file read for the holder's id.
    static constexpr std::size_t kMaxLockFileBytes = 32;

private:
    int _fd = -1;
    State _state = State::Unavailable;
    pid_t _holder = 0;
    std::string _why;
};

} // namespace e2d
