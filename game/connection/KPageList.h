#pragma once
// Pool of free pages shared by the byte stores of one connection manager, so
// a reconnect reuses pages instead of allocating them again.

#include "connection/KList.h"

namespace e2d {

class KPageList : public KList {
public:
    // pageSize 0 gives stores attached to this pool the default page size.
    explicit KPageList(uint64_t maximum = 0, uint64_t pageSize = 0) : KList(maximum), _pageSize(pageSize) {}
    ~KPageList() override = default;

    uint64_t pageSize() const { return _pageSize; }

private:
    uint64_t _pageSize;
};

} // namespace e2d
