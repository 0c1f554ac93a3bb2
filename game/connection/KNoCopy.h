#pragma once
// Base of the paged-storage classes: they own raw pages and mutexes, so a copy
// would double-free or split a lock.

namespace e2d {

class KNoCopy {
public:
    KNoCopy(const KNoCopy&) = delete;
    KNoCopy& operator=(const KNoCopy&) = delete;

protected:
    KNoCopy() = default;
    ~KNoCopy() = default;
};

} // namespace e2d
