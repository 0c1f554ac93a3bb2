/*
 * Exercises asynchronous image loading in CacheMgr and the map tiles that depend on it. The usual
 * path is to request an image, arm the returned LoadEvent, pump until the loads are done, then
 * look at callbacks, pending events and kept textures. An event comes back only when a callback
 * has to wait for a load, so null can mean already cached, refused, or queued without a callback.
 * The map tile tests run the same loads from a drawn map, one with a download in front.
 */
#include "game/world/WorldTileFixture.h"

#include "world/LoadEvent.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace e2d;
using namespace e2d::test;

namespace {

// llvmpipe's own rasteriser threads are not ours to check.
const bool kWorldSingleThreadedGL = [] {
    ::setenv("LP_NUM_THREADS", "0", 0);
    // The value itself does not matter: the initialiser is there to set the variable before this
    // file's tests create a GL context. The final 0 passed to setenv leaves a value already in the
    // environment alone.
    return true;
}();

class CacheMgrThreaded : public WorldTileFixture {
protected:
    // Fetched anew on each use, because the fixture and one test destroy the manager and a stored
    // pointer would dangle.
    CacheMgr* mgr() { return CacheMgr::getInstance(); }
};

TEST_F(CacheMgrThreaded, EventsOfOnePathFireInRequestOrderOnce)
{
    writeTile("a.png", 1);
    std::vector<std::string> calls;
    LoadEvent* first = mgr()->addImageAsync(
        "a.png",
        [&](e2d::Texture2D* t) {
            EXPECT_NE(t, nullptr);
            calls.push_back("first");
        },
        false);
    LoadEvent* second = mgr()->addImageAsync(
        "a.png", [&](e2d::Texture2D*) { calls.push_back("second"); }, false);
    LoadEvent* third = mgr()->addImageAsync(
        "a.png", [&](e2d::Texture2D*) { calls.push_back("third"); }, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // An event fires only if it is armed when the load completes. The second stays unarmed, so it
    // counts among the 3 pending ones but is never called.
    first->setArmed(true);
    third->setArmed(true);
    // The requester of the second one went away before the load finished.
    EXPECT_EQ(mgr()->getPendingEventCount("a.png"), 3u);
    EXPECT_TRUE(mgr()->haveCallBack("a.png"));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_FALSE(mgr()->haveCallBack("a.png"));
    EXPECT_EQ(mgr()->getKeptTextureCount(), 0u);

    // Now cached: the callback runs inside the call and no event is made.
    bool called = false;
    EXPECT_EQ(mgr()->addImageAsync(
                  "a.png", [&](e2d::Texture2D* t) { called = t != nullptr; }, false),
              nullptr);
    EXPECT_TRUE(called);
}

TEST_F(CacheMgrThreaded, MissingFilesAndCallbacklessLoads)
{
    bool called = false;
    EXPECT_EQ(mgr()->addImageAsync(
                  "nowhere.png", [&](e2d::Texture2D*) { called = true; }, false),
              nullptr);
    EXPECT_FALSE(called) << "the caller's callback is not called for a refused load";

    writeTile("kept.png", 2);
    // Null is no refusal here: without a callback there is nothing to wait for, yet the load is
    // queued.
    EXPECT_EQ(mgr()->addImageAsync("kept.png", nullptr, true), nullptr);
    EXPECT_FALSE(mgr()->haveCallBack("kept.png"));
    ASSERT_TRUE(pumpUntilIdle());
    e2d::Texture2D* kept = mgr()->getTextureForKey("kept.png");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(mgr()->getKeptTextureCount(), 1u) << "a queued load without callback still keeps";
}

TEST_F(CacheMgrThreaded, UnbindCancelsOnlyThatPath)
{
    writeTile("a.png", 1);
    writeTile("b.png", 2);
    int calls = 0;
    // a.png has no pending list (no callback) but is kept on completion.
    EXPECT_EQ(mgr()->addImageAsync("a.png", nullptr, true), nullptr);
    LoadEvent* b = mgr()->addImageAsync(
        "b.png", [&](e2d::Texture2D*) { ++calls; }, true);
    ASSERT_NE(b, nullptr);
    b->setArmed(true);
    // There is no pending list for this path, so the call must leave the queued load and its keep
    // flag untouched.
    mgr()->unbindImageAsync("a.png");
    mgr()->unbindImageAsync("b.png");
    EXPECT_FALSE(mgr()->haveCallBack("b.png"));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(mgr()->getKeptTextureCount(), 1u) << "a.png's completion ran; b.png's was dropped";
    // Unbinding drops the manager's notice, not the engine's load, so the texture lands in the
    // engine cache without being kept.
    EXPECT_NE(cache->getTextureForKey("b.png"), nullptr) << "the engine still loaded it";
}

TEST_F(CacheMgrThreaded, ACallbackAskingAgainFiresEachEventOnce)
{
    // Four bytes that do not decode, so the callback gets null and no texture is cached. A request
    // made from the callback therefore cannot be served from the cache.
    writeImage("junk.png", {1, 2, 3, 4});
    int firstCalls = 0;
    int secondCalls = 0;
    LoadEvent* second = nullptr;
    LoadEvent* first = mgr()->addImageAsync(
        "junk.png",
        [&](e2d::Texture2D* t) {
            ++firstCalls;
            EXPECT_EQ(t, nullptr);
            // Asks again while the path's events are being fired.
            LoadEvent* again = mgr()->addImageAsync(
                "junk.png", [&](e2d::Texture2D*) { ++secondCalls; }, false);
            // The nested request may return no event, so it is armed only if there is one.
            if (again)
                again->setArmed(true);
        },
        false);
    second = mgr()->addImageAsync(
        "junk.png", [&](e2d::Texture2D*) { ++secondCalls; }, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setArmed(true);
    second->setArmed(true);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(firstCalls, 1);
    EXPECT_GE(secondCalls, 1);
    // The original second event and the nested request share this counter, hence a range instead
    // of one number.
    EXPECT_LE(secondCalls, 2) << "the old event once, a re-requested one at most once";
}

TEST_F(CacheMgrThreaded, KeptTexturesAndUnusedOnes)
{
    writeTile("a.png", 1);
    writeTile("b.png", 2);
    e2d::Texture2D* engineOnly = cache->addImage("a.png");
    ASSERT_NE(engineOnly, nullptr);
    // The count before the manager is asked; keeping the texture would raise it by one.
    const unsigned refs = engineOnly->getReferenceCount();
    EXPECT_EQ(mgr()->addImage("a.png", true), engineOnly);
    EXPECT_EQ(engineOnly->getReferenceCount(), refs) << "already cached: no reference taken";
    EXPECT_EQ(mgr()->getKeptTextureCount(), 0u);

    e2d::Texture2D* kept = mgr()->addImage("b.png", true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(mgr()->getKeptTextureCount(), 1u);
    // The engine cache gives up its hold, so the manager's own reference is what keeps the texture
    // alive.
    cache->removeTextureForKey("b.png");
    EXPECT_EQ(mgr()->getTextureForKey("b.png"), kept) << "kept past the engine cache";
    kept->retain(); // a sprite still uses it
    // The extra reference marks the texture as in use, so it has to survive this sweep; once
    // released, the next sweep drops it and kept must not be used any more.
    mgr()->removeUnusedTextures();
    EXPECT_EQ(mgr()->getKeptTextureCount(), 1u);
    kept->release();
    mgr()->removeUnusedTextures();
    EXPECT_EQ(mgr()->getKeptTextureCount(), 0u);
    mgr()->removeTextureForKey("nothing");
}

TEST_F(CacheMgrThreaded, DestroyingTheManagerDropsPendingNotices)
{
    writeTile("a.png", 1);
    int calls = 0;
    LoadEvent* event = mgr()->addImageAsync(
        "a.png", [&](e2d::Texture2D*) { ++calls; }, false);
    ASSERT_NE(event, nullptr);
    event->setArmed(true);
    // The load is still in flight. Its completion must reach neither the destroyed manager nor the
    // armed callback, and event is not to be touched after this line.
    CacheMgr::destoryInstance();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(calls, 0);
}

class MapTileThreaded : public WorldTileFixture {};

TEST_F(MapTileThreaded, DownloadThenLoadThenShow)
{
    makeMap("m8", 512, 256, 100, 10); // 2 x 1 tiles; view of 2 columns
    MapBackgroundLayer* layerMap = map.get();
    auto* layer = WorldMapLayerNode::make();
    layerMap->attach(layer);
    layerMap->attach(layer);
    MapTile* tiles = layerMap->getMapTile();
    const std::string name = "map/m8/r1_c1.jpg";
    // The file is on disk, but the recording queue has no state for it and answers 0, so render
    // asks for a download instead of loading it.
    writeTile(name, 3);

    EXPECT_FALSE(layerMap->render(0, 0)) << "a tile is on its way";
    EXPECT_TRUE(tiles->isDownloading(name));
    // The download finishes: the completion redraws (the file is present now,
    // so a load starts) before it takes the name out of the downloading set.
    downloads.finish(name);
    EXPECT_FALSE(tiles->isDownloading(name));
    EXPECT_TRUE(tiles->isLoading(name));
    EXPECT_TRUE(CacheMgr::getInstance()->haveCallBack(name));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_FALSE(tiles->isLoading(name));
    EXPECT_TRUE(tiles->isShown(0, 0));
    // The second tile's download has not been finished yet.
    EXPECT_FALSE(tiles->isShown(1, 0));

    // A tile that fails to decode resets its download state.
    const std::string broken = "map/m8/r1_c2.jpg";
    // Three bytes that cannot be decoded, delivered as a finished download.
    writeImage(broken, {1, 2, 3});
    downloads.finish(broken);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_FALSE(tiles->isShown(1, 0));
    // finish() had set the state to kPresent, so this 0 was written by the failed load and is not
    // a default made by the lookup. The file counts as not downloaded again.
    EXPECT_EQ(downloads.states[broken], 0);
}

TEST_F(MapTileThreaded, DetachingCancelsPendingLoads)
{
    makeMap("m9", 256, 256, 10, 10);
    const std::string name = "map/m9/r1_c1.jpg";
    writeTile(name, 4);
    // Marks the tile as present up front, so render skips the download and starts the load at
    // once.
    downloads.states[name] = MapDownloads::kPresent;
    auto* layer = WorldMapLayerNode::make();
    map->attach(layer);
    map->attach(layer);
    // True although the load is still pending; the false in the test above came from a tile that
    // had yet to be downloaded.
    EXPECT_TRUE(map->render(0, 0));
    EXPECT_TRUE(CacheMgr::getInstance()->haveCallBack(name));
    map->detach();
    EXPECT_FALSE(CacheMgr::getInstance()->haveCallBack(name));
    // Lets the engine's load run out after the detach, when its completion must no longer reach
    // the tiles.
    ASSERT_TRUE(pumpUntilIdle());
}

} // namespace
