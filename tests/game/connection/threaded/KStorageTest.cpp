/*
 * Checks KStorage, a first-in first-out byte queue kept in fixed-size pages, alone and with a
 * KPageList pool that takes pages back for reuse. Page use is measured through
 * KPageMemory::liveBuffers, a count shared by the whole process, so each test compares it with a
 * value taken at its start. The last test runs one writing and one reading thread against the same
 * storage.
 */
#include "connection/KStorage.h"
#include "connection/KPageList.h"
#include "connection/KPageMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

using namespace e2d;

namespace {

// The i >> 8 part keeps the pattern from repeating every 256 bytes, so that swapped or repeated
// pages show up. With seed 7, index 0 gives 7 and index 256 gives 7 ^ 1 = 6.
std::vector<uint8_t> kstorageTestPattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<uint8_t>((i * 131 + seed) ^ (i >> 8));
    }
    return v;
}

} // namespace

TEST(KStorageTest, ShortRequestsConsumeNothing)
{
    KStorage s;
    uint8_t abc[3] = {1, 2, 3};
    ASSERT_TRUE(s.write(abc, 3));
    uint8_t out[4] = {};
    // Requests are all or nothing: with three bytes held, asking for four fails and leaves the
    // three in place, as the count below confirms.
    EXPECT_FALSE(s.read(out, 4));
    EXPECT_FALSE(s.peek(out, 4));
    EXPECT_FALSE(s.skip(4));
    EXPECT_TRUE(s.skip(0));
    EXPECT_TRUE(s.read(out, 0));
    EXPECT_EQ(s.count(), 3);
    EXPECT_TRUE(s.peek(out, 3));
    EXPECT_EQ(s.count(), 3);
    // A null source or a zero length is accepted as a write of nothing: it returns true and the
    // count stays 3.
    EXPECT_TRUE(s.write(nullptr, 5));
    EXPECT_TRUE(s.write(abc, 0));
    EXPECT_EQ(s.count(), 3);
}

TEST(KStorageTest, TenThousandBytesSpanThreePagesAndComeBackInOrder)
{
    int64_t before = KPageMemory::liveBuffers();
    {
        KStorage s;
        auto in = kstorageTestPattern(10000, 7);
        ASSERT_TRUE(s.write(in.data(), in.size()));
        // Two full pages hold 8192 bytes and the remaining 1808 need a third.
        EXPECT_EQ(KPageMemory::liveBuffers() - before, 3);
        std::vector<uint8_t> peeked(10000);
        ASSERT_TRUE(s.peek(peeked.data(), peeked.size()));
        EXPECT_EQ(peeked, in);
        std::vector<uint8_t> out(10000);
        ASSERT_TRUE(s.read(out.data(), out.size()));
        EXPECT_EQ(out, in);
        EXPECT_EQ(s.count(), 0);
        // Drained pages are reused, not allocated again.
        ASSERT_TRUE(s.write(in.data(), in.size()));
        EXPECT_EQ(KPageMemory::liveBuffers() - before, 3);
        // Skipping 9000 bytes crosses page boundaries and leaves the last 1000, which must equal
        // the input from offset 9000 on.
        ASSERT_TRUE(s.skip(9000));
        ASSERT_TRUE(s.read(out.data(), 1000));
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, in.begin() + 9000));
    }
    // This storage has no pool, so its destructor must free the pages it kept for reuse.
    EXPECT_EQ(KPageMemory::liveBuffers(), before);
}

// 4096 bytes fill one page to its last byte, and reading them leaves it empty with no room behind
// the data. Unless the page is started afresh, the next 100 bytes would need a second one and the
// difference would be 2.
TEST(KStorageTest, ExactlyDrainedPageIsRefilledFromItsStart)
{
    int64_t before = KPageMemory::liveBuffers();
    KStorage s;
    auto in = kstorageTestPattern(4096, 3);
    ASSERT_TRUE(s.write(in.data(), in.size()));
    std::vector<uint8_t> out(4096);
    ASSERT_TRUE(s.read(out.data(), out.size()));
    ASSERT_TRUE(s.write(in.data(), 100));
    EXPECT_EQ(KPageMemory::liveBuffers() - before, 1);
    ASSERT_TRUE(s.read(out.data(), 100));
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 100, in.begin()));
}

TEST(KStorageTest, PoolTakesPagesBackUpToItsMaximum)
{
    int64_t before = KPageMemory::liveBuffers();
    // The pool is declared outside the scopes of the storages, because a storage hands its pages
    // back when it is destroyed.
    KPageList pool(50);
    {
        KStorage s(&pool);
        std::vector<uint8_t> big(51 * 4096, 9);
        ASSERT_TRUE(s.write(big.data(), big.size()));
        EXPECT_EQ(KPageMemory::liveBuffers() - before, 51);
    }
    EXPECT_EQ(pool.count(), 50u); // the 51st page was deleted
    EXPECT_EQ(KPageMemory::liveBuffers() - before, 50);
    {
        KStorage s(&pool);
        std::vector<uint8_t> some(10 * 4096, 1);
        ASSERT_TRUE(s.write(some.data(), some.size()));
        EXPECT_EQ(pool.count(), 40u); // came from the pool, nothing new
        EXPECT_EQ(KPageMemory::liveBuffers() - before, 50);
    }
    // The ten borrowed pages are back: 40 + 10 = 50, again the maximum.
    EXPECT_EQ(pool.count(), 50u);
}

// With 100-byte pages, 1000 bytes take ten buffers; at the 4096 bytes of the other tests one would
// do. The pool keeps no spare pages, so all ten are newly allocated.
TEST(KStorageTest, PageSizeComesFromThePool)
{
    KPageList pool(0, 100);
    KStorage s(&pool);
    std::vector<uint8_t> in = kstorageTestPattern(1000, 1);
    int64_t before = KPageMemory::liveBuffers();
    ASSERT_TRUE(s.write(in.data(), in.size()));
    EXPECT_EQ(KPageMemory::liveBuffers() - before, 10);
}

// One producer, one consumer, 100 MB in random chunk sizes; every byte is
// checked in order. The size shrinks through E2D_KSTORAGE_STRESS_MB when a
// slow sanitizer run needs it.
TEST(KStorageTest, StressOneProducerOneConsumer)
{
    size_t megabytes = 100;
    if (const char* env = std::getenv("E2D_KSTORAGE_STRESS_MB")) {
        megabytes = static_cast<size_t>(std::strtoul(env, nullptr, 10));
    }
    const size_t total = megabytes * 1024 * 1024;
    KPageList pool(50);
    KStorage s(&pool);
    // The expected byte follows from its position alone, so both threads can compute it without
    // sharing a buffer. Position 1 gives 2654435761 >> 13 = 324027, whose low byte is 187;
    // position 2 gives 119.
    auto byteAt = [](size_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 13); };

    std::thread producer([&] {
        // The two sides use different fixed seeds: writes and reads are cut at different places,
        // yet each side draws the same sizes in every run.
        std::mt19937 rng(1);
        std::uniform_int_distribution<size_t> chunk(1, 20000);
        std::vector<uint8_t> buf(20000);
        size_t sent = 0;
        while (sent < total) {
            size_t n = std::min(chunk(rng), total - sent);
            for (size_t i = 0; i < n; ++i) {
                buf[i] = byteAt(sent + i);
            }
            ASSERT_TRUE(s.write(buf.data(), n));
            sent += n;
            while (s.count() > 8 * 1024 * 1024) {
                std::this_thread::yield(); // keep memory bounded
            }
        }
    });

    std::mt19937 rng(2);
    std::uniform_int_distribution<size_t> chunk(1, 20000);
    std::vector<uint8_t> buf(20000);
    size_t got = 0;
    size_t mismatches = 0;
    while (got < total) {
        size_t n = std::min(chunk(rng), total - got);
        // Peeking at odd positions mixes peeks with plain reads while the producer is writing.
        // This thread alone consumes, so the peeked bytes must be those at position got. A failed
        // peek means that too little has arrived yet.
        if (n >= 4 && (got & 1)) {
            uint8_t head[4];
            if (s.peek(head, 4)) {
                for (size_t i = 0; i < 4; ++i) {
                    mismatches += head[i] != byteAt(got + i);
                }
            }
        }
        // A short read takes nothing, so got stays and the next round draws a new size. The two
        // threads cannot wait for each other: the producer pauses above 8 MB, far more than the
        // 20000 bytes a read can ask for.
        if (!s.read(buf.data(), n)) {
            std::this_thread::yield();
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            mismatches += buf[i] != byteAt(got + i);
        }
        got += n;
    }
    producer.join();
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(s.count(), 0);
}
