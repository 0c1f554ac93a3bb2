/*
 * Exercises asynchronous image loading in the texture cache, with real files written by the
 * fixture. A request that returns true stays outstanding, and its callback runs later, while the
 * test pumps the scheduler; one that returns false has already called back before returning. The
 * callbacks write to locals of the test by reference, so a test pumps until idle, or destroys the
 * cache, before those locals go out of scope.
 */
#include "2d/core/TextureCacheFixture.h"

#include <cstdlib>
#include <vector>

namespace fx = e2d::fixtures;

namespace {

// llvmpipe's own rasteriser threads are not ours to check.
const bool kTextureCacheSingleThreadedGL = [] {
    ::setenv("LP_NUM_THREADS", "0", 0);
    // The constant exists for its initialiser, which sets the variable before the tests run. The
    // final 0 passed to setenv keeps a value the environment already has.
    return true;
}();

} // namespace

// Adds nothing to the fixture but a suite name of its own, by which gtest groups and filters these
// tests.
class TextureCacheThreaded : public TextureCacheFixture {};

TEST_F(TextureCacheThreaded, TwentyLoadsArriveInRequestOrder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("img" + std::to_string(i) + ".png");
        // Widths run from 8 to 27, one per file, so a callback can tell from the width alone that
        // it got its own image.
        writeImage(names.back(), fx::png(fx::pattern(8 + i, 4, 4)));
    }
    std::vector<int> order;
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(cache->addImageAsync(names[i], [&order, i](e2d::Texture2D* t) {
            // A failed ASSERT here leaves only the lambda, not the test; the index is then missing
            // from order, and the comparison at the end fails as well.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getPixelsWide(), 8 + i);
            order.push_back(i);
        }));
    // Nothing has been pumped yet, so all 20 still count as outstanding, however far the loading
    // has got.
    EXPECT_EQ(cache->getOutstandingCount(), 20);
    EXPECT_TRUE(cache->isDeliveryScheduled());
    ASSERT_TRUE(pumpUntilIdle());
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
    // The poll leaves the scheduler once nothing is outstanding.
    EXPECT_FALSE(cache->isDeliveryScheduled());
}

TEST_F(TextureCacheThreaded, CachedOrMissingFilesCallBackInsideTheCall)
{
    writeImage("a.png", fx::png(fx::pattern(4, 4, 4)));
    e2d::Texture2D* cached = cache->addImage("a.png");
    ASSERT_NE(cached, nullptr);
    e2d::Texture2D* seen = nullptr;
    bool called = false;
    EXPECT_FALSE(cache->addImageAsync("a.png", [&](e2d::Texture2D* t) {
        called = true;
        seen = t;
    }));
    EXPECT_TRUE(called);
    EXPECT_EQ(seen, cached);

    called = false;
    // Starts non-null, so that the null expected below can only have come from the callback.
    seen = cached;
    EXPECT_FALSE(cache->addImageAsync("nowhere.png", [&](e2d::Texture2D* t) {
        called = true;
        seen = t;
    }));
    EXPECT_TRUE(called);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(cache->getOutstandingCount(), 0);
}

TEST_F(TextureCacheThreaded, FailuresAreDeliveredAsNull)
{
    // Four bytes that are no image fail in decoding, while the 20000 pixel wide PNG is well formed
    // and fails only on becoming a texture. Both files exist, so both requests are accepted and
    // the failure arrives later.
    writeImage("junk.png", {1, 2, 3, 4});
    writeImage("huge.png", fx::png(fx::pattern(20000, 1, 1)));
    int calls = 0;
    for (const char* name : {"junk.png", "huge.png"})
        EXPECT_TRUE(cache->addImageAsync(name, [&](e2d::Texture2D* t) {
            ++calls;
            EXPECT_EQ(t, nullptr);
        }));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cache->getTextureForKey("huge.png"), nullptr) << "a texture that did not initialise is not cached";
}

TEST_F(TextureCacheThreaded, DuplicateRequestsShareOneTextureAndSyncLoadsWin)
{
    writeImage("a.png", fx::png(fx::pattern(4, 4, 4)));
    writeImage("b.png", fx::png(fx::pattern(5, 5, 4)));
    std::vector<e2d::Texture2D*> got;
    auto keep = [&](e2d::Texture2D* t) { got.push_back(t); };
    EXPECT_TRUE(cache->addImageAsync("a.png", keep));
    EXPECT_TRUE(cache->addImageAsync("a.png", keep));
    EXPECT_TRUE(cache->addImageAsync("b.png", keep));
    // Comes before any pumping, so the request for b.png is still undelivered and has to hand over
    // this texture rather than a second one.
    e2d::Texture2D* syncB = cache->addImage("b.png");
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[2], syncB);
}

TEST_F(TextureCacheThreaded, UnboundRequestsStillLoadWithoutCallbacks)
{
    writeImage("a.png", fx::png(fx::pattern(4, 4, 4)));
    writeImage("b.png", fx::png(fx::pattern(4, 4, 4)));
    int calls = 0;
    EXPECT_TRUE(cache->addImageAsync(
        "a.png", [&](e2d::Texture2D*) { ++calls; }, "key"));
    EXPECT_TRUE(cache->addImageAsync(
        "b.png", [&](e2d::Texture2D*) { ++calls; }, "key"));
    // Both requests share the key, so one call drops both callbacks; the loads themselves go on
    // and fill the cache.
    cache->unbindImageAsync("key");
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(calls, 0);
    EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("b.png"), nullptr);
}

TEST_F(TextureCacheThreaded, DeliveredTextureIsHeldUntilThePoolClears)
{
    writeImage("a.png", fx::png(fx::pattern(4, 4, 4)));
    unsigned countInCallback = 0;
    e2d::Texture2D* texture = nullptr;
    EXPECT_TRUE(cache->addImageAsync("a.png", [&](e2d::Texture2D* t) {
        texture = t;
        countInCallback = t->getReferenceCount();
    }));
    ASSERT_TRUE(pumpUntilIdle());
    // One reference is the cache's and the other the autorelease pool's; clearing the pool leaves
    // 1.
    EXPECT_EQ(countInCallback, 2u);
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

TEST_F(TextureCacheThreaded, RequestsAfterQuitFailAtOnceAndPendingOnesAreDelivered)
{
    for (int i = 0; i < 6; ++i)
        writeImage("p" + std::to_string(i) + ".png", fx::png(fx::pattern(64, 64, 4)));
    int delivered = 0;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(cache->addImageAsync("p" + std::to_string(i) + ".png", [&](e2d::Texture2D*) { ++delivered; }));
    // The six requests are still undelivered here, and their callbacks come from the pumping after
    // the quit.
    cache->waitForQuit();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(delivered, 6);

    bool called = false;
    // A non-null marker that is compared but never dereferenced; it shows that the callback really
    // passed null.
    e2d::Texture2D* seen = reinterpret_cast<e2d::Texture2D*>(1);
    EXPECT_FALSE(cache->addImageAsync("p0-other.png", [&](e2d::Texture2D* t) {
        called = true;
        seen = t;
    }));
    // This file exists, so its refusal comes from the quit and not from a missing file.
    writeImage("late.png", fx::png(fx::pattern(4, 4, 4)));
    EXPECT_FALSE(cache->addImageAsync("late.png", [&](e2d::Texture2D* t) {
        called = true;
        seen = t;
    }));
    EXPECT_TRUE(called);
    EXPECT_EQ(seen, nullptr);
}

TEST_F(TextureCacheThreaded, DestroyingTheCacheJoinsItsLoader)
{
    for (int i = 0; i < 4; ++i)
        writeImage("d" + std::to_string(i) + ".png", fx::png(fx::pattern(128, 128, 4)));
    int calls = 0;
    for (int i = 0; i < 4; ++i)
        cache->addImageAsync("d" + std::to_string(i) + ".png", [&](e2d::Texture2D*) { ++calls; });
    cache->release();
    cache = new e2d::TextureCache();
    // A poll left behind by the destroyed cache would run in this update; the count staying 0
    // shows that the four callbacks were dropped.
    scheduler->update(1.0f / 60);
    EXPECT_EQ(calls, 0);
}

TEST_F(TextureCacheThreaded, EtcCompanionArrivesWithTheAsyncTexture)
{
    // A 4 x 4 image is a single ETC1 block of 8 bytes, so this is the whole pixel data of either
    // file.
    const fx::Bytes block = {0xA7, 0x03, 0xFC, 0x5F, 0, 0, 0, 0};
    writeImage("tile.pkm", fx::pkm(4, 4, block));
    // Only tile.pkm is requested below; the cache finds this companion by the suffix on its name.
    writeImage("tile.pkm@alpha", fx::pkm(4, 4, block));
    e2d::Texture2D* texture = nullptr;
    EXPECT_TRUE(cache->addImageAsync("tile.pkm", [&](e2d::Texture2D* t) { texture = t; }));
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getAlphaTexture(), nullptr);
}
