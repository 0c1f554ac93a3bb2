#pragma once
// A page whose buffer comes from the heap. Counts live buffers so tests can
// see that a store in steady use stops allocating.

#include "connection/KPage.h"

namespace e2d {

class KPageMemory : public KPage {
public:
    explicit KPageMemory(uint64_t capacity = 0) : KPage(capacity) {}
    ~KPageMemory() override;

    // Number of page buffers currently allocated in the process.
    static int64_t liveBuffers();

protected:
    uint8_t* allocateBuffer() override;
    void freeBuffer(uint8_t* buffer) override;
};

} // namespace e2d
