#include "base/ZipUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

// The key stream is derived on first use by whichever thread decodes first;
// every thread must see the one stream.
TEST(ZipUtilsThreaded, ConcurrentFirstDecodesShareOneKeyStream)
{
    e2d::ZipUtils::setPvrEncryptionKey(0xA1B2C3D4u, 0x01234567u, 0x89ABCDEFu, 0x0F1E2D3Cu);
    constexpr int kThreads = 6;
    constexpr int kWords = 2000;
    std::vector<std::vector<std::uint32_t>> results(kThreads, std::vector<std::uint32_t>(kWords, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&results, t] { e2d::ZipUtils::decodeEncodedPvr(results[t].data(), kWords); });
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(results[t], results[0]);
    EXPECT_NE(results[0][0], 0u);
}
