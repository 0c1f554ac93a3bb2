#pragma once
// Watches heap requests while it lives: the largest single block asked for by
// any thread, all bytes asked for, and the most bytes held at once. Works
// through the sanitizer runtime's allocation hooks, so it is only available
// in sanitized builds; tests skip themselves elsewhere.

#include <cstddef>

namespace e2dtest {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // False when the build has no allocation hooks to watch with.
    static bool available();

    // Bytes of the largest block requested since construction.
    std::size_t largest() const;
    // Bytes of all blocks requested since construction.
    std::size_t total() const;
    // The most bytes held at once since construction, beyond what was held
    // then (blocks freed meanwhile that were made before count against it).
    std::size_t peak() const;
};

} // namespace e2dtest

// For tests whose point is the size of an allocation.
#define E2D_SKIP_WITHOUT_ALLOCATION_PROBE()                                                                            \
    do {                                                                                                               \
        if (!e2dtest::AllocationProbe::available())                                                                    \
            GTEST_SKIP() << "no allocation hooks in this build";                                                       \
    } while (0)
