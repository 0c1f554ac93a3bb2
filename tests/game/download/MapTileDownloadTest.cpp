#include "download/DownloaderManager.h"
#include "game/world/WorldTileFixture.h"

#include "fixtures/ImageFixtures.h"
#include "renderer/GLProgramCache.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A map whose tiles are not on the device: the tile streamer asks the real
// download queue, which fetches them from a loopback server into the save
// folder the search paths read.
class MapTileDownloadTest : public e2d::test::WorldTileFixture {
protected:
    void SetUp() override
    {
        WorldTileFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c) {
                const e2d::fixtures::Bytes png = e2d::fixtures::png(e2d::fixtures::pattern(8 + r + c, 8, 4));
                // One tile fails its first request, as on a flaky network.
                auto failuresLeft = std::make_shared<std::atomic<int>>(r == 1 && c == 2 ? 1 : 0);
                server.route("/map/m9/r" + std::to_string(r) + "_c" + std::to_string(c) + ".jpg",
                             [png, failuresLeft](const e2dtest::TestHttpServer::Request&) {
                                 e2dtest::TestHttpServer::Response response;
                                 if (failuresLeft->fetch_sub(1) > 0) {
                                     response.status = 503;
                                     response.reason = "Service Unavailable";
                                     return response;
                                 }
                                 response.body.assign(png.begin(), png.end());
                                 return response;
                             });
            }
        e2d::DownloaderManager::setCanDownload(true);
        queue = e2d::DownloaderManager::getInstance();
        queue->setDownUrl(server.url("/"));
        queue->setDownloaderSavePath(tree.root() + "res/");
    }

    void TearDown() override
    {
        map.reset();
        e2d::DownloaderManager::destoryInstance();
        e2d::DownloaderManager::setCanDownload(false);
        WorldTileFixture::TearDown();
    }

    // The game scene redraws while the map says tiles are on their way; the
    // map's clock runs 100 ms a frame, so a failed tile's pause passes.
    void streamUntilShown(std::size_t tiles)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (map->getMapTile()->getShownCount() < tiles && std::chrono::steady_clock::now() < deadline) {
            if (map->needsRedraw())
                map->render(0, 0);
            scheduler->update(1.0f / 60);
            now += 100;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    e2dtest::TestHttpServer server;
    e2d::DownloaderManager* queue = nullptr;
    e2d::test::WorldMapLayerNode* layer = nullptr;
};

TEST_F(MapTileDownloadTest, AMapChangeStreamsTilesFetchedFromTheServer)
{
    makeMap("m9", 512, 512, 600, 600); // 2 x 2 tiles of 256 pixels
    layer = e2d::test::WorldMapLayerNode::make();
    map->attach(layer);
    map->attach(layer);
    ASSERT_EQ(e2d::MapDownloads::get(), queue);

    // The first texture would otherwise build every built-in shader inside
    // the time given to the downloads.
    ASSERT_NE(e2d::GLProgramCache::getInstance(), nullptr);

    streamUntilShown(4);
    EXPECT_EQ(map->getMapTile()->getShownCount(), 4u);
    EXPECT_EQ(map->getMapTile()->getFailedDownloads("map/m9/r1_c2.jpg"), 0) << "forgotten once present";
    EXPECT_EQ(queue->getDownLoaderState("map/m9/r2_c2.jpg"), e2d::MapDownloads::kPresent);
    EXPECT_TRUE(e2d::test::TempTree::exists(tree.path("res/map/m9/r1_c1.jpg")));
    int tileRequests = 0;
    for (const auto& request : server.requests())
        tileRequests += request.path.rfind("/map/m9/r", 0) == 0 ? 1 : 0;
    EXPECT_EQ(tileRequests, 5) << "each tile fetched once, the failed one twice";
}

TEST_F(MapTileDownloadTest, TilesStillQueuedWhenTheMapIsLeftComeWhenItIsEnteredAgain)
{
    ASSERT_NE(e2d::GLProgramCache::getInstance(), nullptr);
    queue->setMaxDownCount(0); // the queue is busy: every tile waits
    makeMap("m9", 512, 512, 600, 600);
    layer = e2d::test::WorldMapLayerNode::make();
    map->attach(layer);
    map->attach(layer);
    map->render(0, 0);
    const std::string tile = "map/m9/r2_c2.jpg";
    ASSERT_EQ(queue->getDownLoaderState(tile), e2d::DownloaderManager::kQueued);
    map.reset(); // the player walks off before any tile came

    queue->setMaxDownCount(3);
    makeMap("m9", 512, 512, 600, 600);
    layer = e2d::test::WorldMapLayerNode::make();
    map->attach(layer);
    map->attach(layer);
    streamUntilShown(4);
    EXPECT_EQ(map->getMapTile()->getShownCount(), 4u);
    map->render(0, 0);
    EXPECT_FALSE(map->needsRedraw()) << "every tile of the view is shown";
}

} // namespace
