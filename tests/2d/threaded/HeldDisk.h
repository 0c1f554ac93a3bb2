#pragma once
// A disk that holds the end of every file write while an instance lives, as
// a slow disk does: each fsync of the process, on whatever thread, waits
// until the test lets it go, or until its upper bound of 20 seconds has
// passed (then the instance says so: something waited for the write that
// long). Other threads and later writes go
// through at once once it is let go. One instance at a time.

namespace e2d::test {

class HeldDisk {
public:
    HeldDisk();
    // Lets go of what it holds.
    ~HeldDisk();
    HeldDisk(const HeldDisk&) = delete;
    HeldDisk& operator=(const HeldDisk&) = delete;

    // Waits until a write is held (at most a minute); whether one is.
    bool waitForAHeldWrite();
    // Lets every held write, and later ones, go on.
    void letGo();
    // Whether a write went on because the upper bound had passed, before
    // the test let go.
    bool aWriteOutwaitedTheHold() const;
};

} // namespace e2d::test
